// The markup editor window: a note's markup as coloured source, with completion, element
// navigation, error location, reformatting and write-back into the note being edited.
#pragma once

#include "shell/ui/customwidget.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

class CompleteSelectBox;
class OxPlainTextEdit;
class OxPlainTextDocumentLayout;
class QCheckBox;
class QCloseEvent;
class QHBoxLayout;
class QHideEvent;
class QKeyEvent;
class QLabel;
class QPushButton;
class QResizeEvent;
class QVBoxLayout;

namespace com { namespace vorlen { namespace pinwell { namespace doc {
class NoteRef;
class SingleDoc;
}}}} // namespace com::vorlen::pinwell::doc

// The widgets of the window, named so that the slots below connect by name.
struct OxTextEditorForm {
    QWidget *verticalLayoutWidget;
    QVBoxLayout *verticalLayout;
    QHBoxLayout *horizontalLayout;
    QCheckBox *cbSync;
    QPushButton *pbError;
    QPushButton *pbPrev;
    QPushButton *pbPost;
    QPushButton *pbUp;
    QPushButton *pbFormat;
    QLabel *lblInfo;
    OxPlainTextEdit *plainTextEdit;
};

class OxTextEditor : public CustomWidget {
    Q_OBJECT
public:
    explicit OxTextEditor(QWidget *parent = nullptr);
    ~OxTextEditor() override;

    // Replaces the source with the text of the note being edited (its source note from now on,
    // until the window is closed or another note is loaded); coloured as usual. The edit history
    // starts at this text: undo never goes before it. What was typed for the previous note and
    // not written back is written back first. Typing is measured against the note's own text, so
    // a text other than the note's counts as typed.
    void setSourceText(const QString &text);
    // Gives the source the keyboard: with the whole text selected (a new note, whose default
    // text typing replaces) or with the cursor at its end.
    void focusSource(bool selectAll);
    // Selects start..end (anchor at start) 10 ms from now, after a newly loaded text is coloured.
    void postSelectRange(int start, int end);
    // The pop-up's answers: the chosen candidate, and a key typed while it had the focus.
    virtual void insertCompletion(int start, int end, int backOffset, const QString &candidate);
    virtual void applyCompletionKey(int start, int end, const QString &text);
    // Proposes what may be written at the cursor, completing a shared prefix at once.
    void openCompletion();
    // Colours the source from the editor grammar's records.
    void decorateSource();
    // Ctrl+S and the sync box: writes the typing into the source note and fits the note to it,
    // as one undo step, whether or not the note's edit on the canvas still runs.
    void applyToNote();
    // Writes the typing into its source note; nothing when the note is gone. A note edited in
    // place meanwhile has its edit ended first, so that each is an undo step of its own. False
    // when the user kept a newer text of the note instead ("否"): the editor then shows that text,
    // its Ctrl+Z brings the typing back, and whatever would take the editor away or load another
    // note into it does not.
    bool writeBackUnwritten();
    // The user answered "否" to that question in the work now under way: the editor stays on
    // its note, whatever that work meant to load into it.
    bool keptTypingFromNewerText() const { return m_keptFromNewerText; }
    // It was loaded from a note that is no longer in the current document (deleted, or the
    // document replaced).
    bool sourceGone() const;
    // The source differs from its note's text as it was loaded or last written back: typing that
    // the note does not have. Only typing is ever written back: a note opened and closed keeps
    // its text as it is, line breaks and all.
    bool holdsTyping() const;
    // A change the document reports: when the source note's text changed elsewhere (a
    // replacement, the document's undo), the editor without typing shows the new text; with
    // typing it keeps it, and writing it back asks before it replaces the newer text.
    void followNote(const QObject *changed);

    // Where the canvas shows the note the source was loaded from, on the screen; empty without one.
    QRect sourceNoteOnScreen() const;

    // The recording layout of the source.
    OxPlainTextDocumentLayout *editHistory() const;

    CompleteSelectBox *completeBox;
    bool decorating = false;
    bool suppressSync = false;
    QVector<QString> *fontFamilies;
    std::unique_ptr<OxTextEditorForm> ui;

public slots:
    void on_plainTextEdit_textChanged();
    void on_pbError_clicked();
    void on_pbFormat_clicked();
    void on_pbPrev_clicked();
    void on_pbPost_clicked();
    void on_pbUp_clicked();
    void on_cbSync_clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Closing or hiding the window loses nothing typed: it is written back first; and the edit
    // of its note ends with it. Once closed it belongs to no note: the source takes no typing
    // until a note is loaded (a window the system hides, with its main window, keeps its note).
    void hideEvent(QHideEvent *event) override;
    // A close the typing kept from a newer text of its note ("否") does not happen.
    void closeEvent(QCloseEvent *event) override;

private:
    void openCompletion(bool reentered);
    // Shows the source note's text, which it now holds, keeping the cursor where it was.
    void showNoteText(const QString &text);
    // Tells the window title when the editor starts or stops holding typing.
    void announceTyping();
    // The placement the source was loaded from, while it is in the current document.
    com::vorlen::pinwell::doc::NoteRef *sourceNoteRef() const;
    // Belongs to no note any more: what it shows takes no typing.
    void letGoOfNote();

    // The note placement the source was loaded from (by id, in that document), its note's text as
    // last loaded, followed or written back, and that text as the editor shows it.
    QPointer<com::vorlen::pinwell::doc::SingleDoc> m_sourceDocument;
    int m_sourceNoteRefId = 0;
    QString m_writtenText;
    QString m_shownText;
    // The source is being replaced by a note's text: no typing.
    bool m_loading = false;
    bool m_typingAnnounced = false;
    // The user kept the newer text of the note ("否") in the work now under way.
    bool m_keptFromNewerText = false;
};

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

// Fits a note's bound to its text once the editor wrote it back. Measuring notes is the
// canvas's, which sits above this library: start-up installs its measure here. Without one the
// bound stays as it is.
using NoteMeasure = std::function<void(com::vorlen::pinwell::doc::NoteRef *)>;
void setNoteMeasure(NoteMeasure measure);
void measureEditedNote(com::vorlen::pinwell::doc::NoteRef *noteRef);

// Owner of the one markup editor window.
class OxTextUtil : public QObject {
    Q_OBJECT
public:
    // Made on first use with its editor, a tool window of the main window; never deleted.
    static OxTextUtil *instance();

    virtual void showWindow(bool visible);
    // Selects start..end of the source once the pending colouring has run.
    virtual void selectSource(int start, int end);

    OxTextEditor *editor = nullptr;
};

}}}}} // namespace com::vorlen::pinwell::ui::crud
