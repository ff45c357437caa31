// The output window ("输出"): the one place where computations, formula checks and scripts report
// their text. One window at a time, a child tool window of the main window; closing
// it only hides it, and its text stays until the next output replaces it. A message shown with
// showLog (a failure's reason among them) stays readable for the rest of the user's action: the
// quiet output of what follows in that action (the picture of the next shape, a later sink) goes
// below it instead of taking its place; the user's next key, click or drop ends that.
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
    // earlier output when the configuration's "lastLog" says so, except a message of the same
    // action (see above), which stays in view above the text. Only a visible window takes text:
    // sent to a hidden one, or empty, it is dropped.
    static void appendLog(QString text);
    // What one run printed, in place of what the run before printed: as appendLog, but a run that
    // printed nothing still takes the earlier output away when "lastLog" says so, so that it is
    // not read as this run's answer (a message of the same action stays).
    static void appendRunLog(QString text);
    // Shows, activates and raises the window, appending the text in between as a message: it
    // replaces the earlier output when "lastLog" says so, and stays for the rest of the action.
    static void showLog(QString text);
    // Shows and activates the window and adds the text as it is right after the last
    // character: no line split, no clearing, carriage returns kept. The visible caret and the
    // scroll position stay.
    static void showText(QString text);
    // As showText for the first piece of a new output (another program's, read as it comes): it
    // replaces the earlier output when "lastLog" says so, and otherwise begins a line of its own.
    static void showNewText(QString text);

    QPlainTextEdit *log() const { return m_ui->teLog; }

protected:
    // Translucent while another window has the focus.
    void changeEvent(QEvent *event) override;
    // Watches the application while a message is held, for the user's next action.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit LogWindow(QWidget *parent);
    ~LogWindow() override;

    // Adds the lines below the log; the earlier output goes first when `replace`. With
    // `keepView` the view stays where it was.
    void addLines(const QString &text, bool replace, bool keepView);
    // Whether quiet output may take the earlier output's place: "lastLog" on and no message held.
    bool replacesQuietly() const;
    void holdMessage();
    void releaseMessage();

    Ui_LogWindow *m_ui;
    // A message of the current action is in the log.
    bool m_held = false;
};

// Only shows the output window (no activation, no text).
void showLogWindow();
