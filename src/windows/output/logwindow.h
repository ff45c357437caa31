// The output window ("输出"): the one place where computations, formula checks and scripts report
// their text. One window at a time, a child tool window of the main window; closing
// it only hides it, and its text stays until the next output replaces it.
#pragma once

#include "shell/ui/customwidget.h"

class QHBoxLayout;
class QPlainTextEdit;

struct Ui_LogWindow {
    QHBoxLayout *horizontalLayout = nullptr;
    QPlainTextEdit *teLog = nullptr;
    void setupUi(QWidget *w);
};

class LogWindow : public CustomWidget {
    Q_OBJECT
public:
    // The window, created hidden on the first call under the current main window; made anew when
    // the main window that owned the last one was deleted.
    static LogWindow *instance();

    // Appends the text line by line (at each "\n", carriage returns removed), replacing the
    // earlier output when the configuration's "lastLog" says so. Only a visible window takes
    // text: sent to a hidden one, or empty, it is dropped.
    static void appendLog(QString text);
    // What one run printed, in place of what the run before printed: as appendLog, but a run that
    // printed nothing still takes the earlier output away when "lastLog" says so, so that it is
    // not read as this run's answer.
    static void appendRunLog(QString text);
    // Shows, activates and raises the window, appending the text in between.
    static void showLog(QString text);
    // Shows and activates the window and adds the text as it is right after the last
    // character: no line split, no clearing, carriage returns kept. The visible caret and the
    // scroll position stay.
    static void showText(QString text);

    QPlainTextEdit *log() const { return m_ui->teLog; }

protected:
    // Translucent while another window has the focus.
    void changeEvent(QEvent *event) override;

private:
    explicit LogWindow(QWidget *parent);
    ~LogWindow() override;

    Ui_LogWindow *m_ui;
};

// Only shows the output window (no activation, no text).
void showLogWindow();
