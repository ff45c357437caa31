// Local Python: where the interpreter and the work folder are, the PATH its children see, and
// the plain script runner. Everything runs on the GUI thread and blocks it while a child runs
// (no event loop turns meanwhile).
//
// The interpreter is "python3" in the configured Python folder ("pythonPath": a full path, or a
// path below the program's folder written with a leading "/", by default "/py/default"). The
// work folder is the "py/ext" folder, holding "latex2svg.py", below the first of the program's
// folder and the PATH entries that has one; generated scripts are written there as
// "__pinwell.py" and run there. Unless "localPython" is set, the Python folder and its "bin"
// folder go in front of the program's PATH (once) and so of every child's.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula {

// The names of this platform's Python installation.
namespace python {
// The interpreter, in the Python folder.
inline const QString interpreter() { return QStringLiteral("python3"); }
// PATH's list separator.
constexpr char pathSeparator = ':';
// The folder of the interpreter's installed commands, below the Python folder.
inline const QString commandsFolder() { return QStringLiteral("/bin"); }
// Where the script "latex2svg.py" lies below a root, and so the work folder.
inline const QString workSuffix() { return QStringLiteral("/py/ext"); }
} // namespace python

// What a run needs to know, found afresh on every call (nothing is cached).
struct PythonSetup {
    QString pythonFolder;
    QString workFolder;
    bool localPython = false;

    // The interpreter to start: the one in the Python folder, or, with "localPython", whichever
    // "python3" the PATH finds.
    QString program() const;
};

// The folder the Python folder and the work folder are looked for in first: the program's own.
QString programFolder();
// Replaces it (tests); an empty folder restores the program's.
void setProgramFolder(const QString &folder);

// The Python folder: "pythonPath" when it holds "python3", else the program's folder with it
// appended when that does. False, after "缺少python.exe, 请检查 设置——Python 路径！", when
// neither does.
bool findPythonFolder(QString *folder);
// The work folder, or empty when no root holds "py/ext/latex2svg.py".
QString findWorkFolder();
// The PATH prefix of a Python folder: folder, the list separator, folder + "/bin" and the separator.
QString pythonPathPrefix(const QString &folder);
// Every run's common start: the Python folder, the work folder and the availability checks.
// False after the message that says what is missing.
bool locatePython(PythonSetup *setup);
// Gives a child about to start its environment and working folder: the PATH with the prefix
// (also set in the program's own environment, added once), UTF-8 for its standard streams and
// Matplotlib without windows. An empty workingFolder leaves the program's current folder.
void preparePythonProcess(QProcess *process, const PythonSetup &setup, const QString &workingFolder);

// One child of the interpreter, prepared as above. Whatever still runs when it goes is killed.
class PythonChild {
public:
    PythonChild(const PythonSetup &setup, const QString &workingFolder);
    ~PythonChild();
    PythonChild(const PythonChild &) = delete;
    PythonChild &operator=(const PythonChild &) = delete;

    // Starts the interpreter with these arguments, its standard input open; false when it cannot.
    bool start(const QStringList &arguments);
    // Waits for the end, at most the time limit; a child still running then is killed, and what
    // it wrote until then stays readable.
    void finish();

    QProcess process;

private:
    QString m_program;
};

// Writes the script as "__pinwell.py" in the work folder and runs it there: false, after the
// message, when Python or the work folder is missing or the script cannot be written, and when
// the interpreter cannot be started; otherwise what it wrote on its two channels.
bool runScript(const QString &script, QString *out, QString *err);

// Runs the script as runScript does and returns its standard error when that is not empty, else
// its standard output; the empty text when runScript fails. A child still running at the time
// limit is killed; what it printed so far counts.
QString runPython(const QString &script);

// How long a child may run, in milliseconds (30000; tests lower it).
int pythonTimeLimit();
void setPythonTimeLimit(int milliseconds);

// Children's output is UTF-8 (they are told so).
QString fromPythonOutput(const QByteArray &bytes);

}}}}} // namespace com::vorlen::pinwell::ui::formula
