// The script runtime: one user script in Qt Script per run, with the automation object `util`,
// the function `log` and the Key_ constants. Every run has a fresh engine and a fresh `util`, so
// nothing (variables, hotkeys, callbacks) outlives it. The output window is shown after every
// run; an uncaught exception appears there as its line, three blanks and its message.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QScriptValue>
#include <QString>
#include <QTextStream>
#include <functional>

class QProcess;
class QScriptEngine;

// The automation object of one run, seen by the script as `util`. Keys are Windows virtual-key
// codes, of which the low 8 bits count; hotkeys take Qt key codes (the Key_ constants), with
// modifier flags added. The document operations at the end do nothing yet.
class PUtil : public QObject {
    Q_OBJECT
public:
    explicit PUtil(QScriptEngine *engine, QObject *parent = nullptr);
    ~PUtil() override;

    // The run's result text (nothing writes to it yet).
    QString resultText();

private slots:
    void onReadyReadStandardOutput();
    void onReadyReadStandardError();

public:
    // Shows the output window at the run's first call; then adds the text to it.
    Q_INVOKABLE void log(const QString &txt);
    Q_INVOKABLE QScriptValue import(const QScriptValue &module);
    // Runs the command with "/bin/sh -c" in the program's folder until it ends or first
    // writes to standard error; a command still running then is ended. The result has the
    // texts "output" and "error"; a shell that cannot start gives the reason as "error".
    Q_INVOKABLE QScriptValue exec(const QString &cmd);
    // The file's text read as UTF-8, or an empty text when it cannot be read.
    Q_INVOKABLE QString loadUtf8(const QString &filename);
    // Replaces the file by the text in UTF-8; false when it cannot be written.
    Q_INVOKABLE bool saveUtf8(const QString &filename, const QString &content);
    Q_INVOKABLE void minimizeMainWin();
    // Waits while the program goes on handling events (and the script's hotkeys).
    Q_INVOKABLE void sleep(int ms);
    // A left click, first moving the pointer to (x, y) when both are 0 or more.
    Q_INVOKABLE void click(int x, int y);
    Q_INVOKABLE void dblclick(int x, int y);
    // Puts the text on the clipboard and types Ctrl+V.
    Q_INVOKABLE void pasteInput(const QString &txt);
    // Shift held over one Left (or Right) press per character of the text.
    Q_INVOKABLE void selectBack(const QString &txt);
    Q_INVOKABLE void selectForward(const QString &txt);
    Q_INVOKABLE void inputKey(int key);
    Q_INVOKABLE void inputCtrlKey(int key);
    Q_INVOKABLE void pressKey(int key);
    Q_INVOKABLE void releaseKey(int key);
    // Sets pt.x and pt.y to the pointer's place on the screen.
    Q_INVOKABLE void getCursorPos(QScriptValue pt);
    // While the run lasts, each press of the key calls func without arguments.
    Q_INVOKABLE void registerHotkey(int key, QScriptValue func);
    Q_INVOKABLE void onGlobalMouse(int evt, QScriptValue func);
    Q_INVOKABLE void onGlobalKeyboard(int evt, int key, QScriptValue func);
    Q_INVOKABLE QScriptValue newNote(const QString &text, int x, int y);
    Q_INVOKABLE QScriptValue newShape(int x, int y, int w, int h);
    Q_INVOKABLE QScriptValue newLink(int layer, QScriptValue geFrom, QScriptValue geTo, int direction);
    Q_INVOKABLE void annotate(QScriptValue link, QScriptValue note);
    Q_INVOKABLE void deleteNote(QScriptValue note);
    Q_INVOKABLE void deleteShape(QScriptValue shape);
    Q_INVOKABLE void deleteLink(QScriptValue link);
    Q_INVOKABLE void updateAll();
    Q_INVOKABLE void select(QScriptValue geList);
    Q_INVOKABLE void moveTo(int dx, int dy);
    Q_INVOKABLE void setText(const QString &text);
    Q_INVOKABLE void grabToShape(QScriptValue shape);

private:
    // One exec call waiting for its command; calls nest when a hotkey runs exec meanwhile.
    struct CommandWait {
        QProcess *process;
        std::function<void()> outputCallback;
        std::function<void()> errorCallback;
    };
    CommandWait *waitOf(QObject *process) const;
    void keyDown(int key);
    void keyUp(int key);
    void clickOnce();
    void shiftedArrows(int arrow, int count);

    bool m_firstLog = true;
    QByteArray m_result;
    QBuffer m_resultBuffer;
    QTextStream m_resultStream;
    QScriptEngine *m_engine;
    QList<CommandWait *> m_waits;
};

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace run { namespace script {

// Runs the script text and returns the run's result text.
QString evaluateScript(const QString &code);

// Defines the 76 Key_ constants on the engine's global object, as ordinary properties.
void defineScriptKeys(QScriptEngine *engine);

// The text of an uncaught exception of the engine: its line, three blanks, its message.
QString uncaughtExceptionText(QScriptEngine *engine);

}}}}}} // namespace com::vorlen::pinwell::ui::run::script
