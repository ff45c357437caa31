#include "lang/text/oxtexteditor.h"

#include "shell/events/crudevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/singledocutil.h"
#include "lang/text/completeselectbox.h"
#include "lang/text/oxplaintextedit.h"
#include "lang/text/oxtextml.h"
#include "lang/text/oxtextword.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

using com::vorlen::lang::parser::OxSourceDecorate;
using com::vorlen::lang::parser::OxTextML;
using com::vorlen::lang::parser::OxTextWord;
using com::vorlen::pinwell::config::ConfigUtil;
using com::vorlen::pinwell::doc::Note;
using com::vorlen::pinwell::doc::NoteRef;
using com::vorlen::pinwell::doc::SingleDoc;
using com::vorlen::pinwell::doc::SingleDocUtil;

namespace {

// The editor's fonts carry a Windows family name; where it is missing, Qt's font matching
// falls back to an installed CJK font.
const char *const EditorFontFamily = "宋体";

QPushButton *fixedButton(QWidget *parent, const char *name, const char *text)
{
    auto *b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return b;
}

void buildForm(OxTextEditor *w, OxTextEditorForm *f)
{
    if (w->objectName().isEmpty())
        w->setObjectName(QStringLiteral("OxTextEditor"));
    w->resize(817, 449);
    QFont windowFont = w->font();
    windowFont.setFamily(QString::fromUtf8(EditorFontFamily));
    w->setFont(windowFont);
    w->setWindowTitle(QStringLiteral("标记编辑器"));

    f->verticalLayoutWidget = new QWidget(w);
    f->verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
    f->verticalLayoutWidget->setGeometry(10, 30, 781, 401);
    f->verticalLayout = new QVBoxLayout(f->verticalLayoutWidget);
    f->verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    f->verticalLayout->setContentsMargins(0, 0, 0, 0);
    f->horizontalLayout = new QHBoxLayout();
    f->horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));

    f->cbSync = new QCheckBox(QStringLiteral("同步"), f->verticalLayoutWidget);
    f->cbSync->setObjectName(QStringLiteral("cbSync"));
    f->cbSync->setToolTip(QStringLiteral("可使用Ctrl+S更新"));
    f->cbSync->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    f->pbError = fixedButton(f->verticalLayoutWidget, "pbError", "错误定位");
    f->pbPrev = fixedButton(f->verticalLayoutWidget, "pbPrev", "前一个");
    f->pbPost = fixedButton(f->verticalLayoutWidget, "pbPost", "后一个");
    f->pbUp = fixedButton(f->verticalLayoutWidget, "pbUp", "上一级");
    f->pbFormat = fixedButton(f->verticalLayoutWidget, "pbFormat", "格式化");
    f->lblInfo = new QLabel(f->verticalLayoutWidget);
    f->lblInfo->setObjectName(QStringLiteral("lblInfo"));
    f->lblInfo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    for (QWidget *item : std::initializer_list<QWidget *>{f->cbSync, f->pbError, f->pbPrev, f->pbPost, f->pbUp,
                                                          f->pbFormat, f->lblInfo})
        f->horizontalLayout->addWidget(item);
    f->verticalLayout->addLayout(f->horizontalLayout);

    f->plainTextEdit = new OxPlainTextEdit(f->verticalLayoutWidget);
    f->plainTextEdit->setObjectName(QStringLiteral("plainTextEdit"));
    QFont editFont;
    editFont.setFamily(QString::fromUtf8(EditorFontFamily));
    editFont.setPointSize(11);
    f->plainTextEdit->setFont(editFont);
    f->plainTextEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    f->verticalLayout->addWidget(f->plainTextEdit);

    QMetaObject::connectSlotsByName(w);
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// A text as the editor shows it: a text document reads CR LF and CR as one line break.
QString shownForm(const QString &text)
{
    QTextDocument document;
    document.setPlainText(text);
    return document.toPlainText();
}

QString commonPrefix(const QVector<QString> &texts)
{
    QString common = texts.first();
    for (const QString &t : texts) {
        int n = 0;
        while (n < common.length() && n < t.length() && common.at(n) == t.at(n))
            ++n;
        common.truncate(n);
    }
    return common;
}

} // namespace

OxTextEditor::OxTextEditor(QWidget *parent) : CustomWidget(parent), ui(new OxTextEditorForm)
{
    buildForm(this, ui.get());
    // The window takes the form's layout, so the source grows with the window.
    setLayout(ui->verticalLayout);

    OxPlainTextEdit *edit = ui->plainTextEdit;
    edit->setTabStopDistance(QFontMetricsF(edit->font()).horizontalAdvance(QStringLiteral("    ")));
    edit->setAcceptDrops(false);
    QTextDocument *document = edit->document();
    document->setUndoRedoEnabled(false);
    document->setDocumentLayout(new OxPlainTextDocumentLayout(document));
    // The edit wires itself to the layout of the document it is given.
    edit->setDocument(document);

    completeBox = new CompleteSelectBox(mainWindow());
    completeBox->owner = this;
    completeBox->setParent(this);
    completeBox->setWindowFlags(completeBox->windowFlags() | Qt::Tool | Qt::FramelessWindowHint);

    fontFamilies = new QVector<QString>(QFontDatabase().families().toVector());
}

OxTextEditor::~OxTextEditor() { delete fontFamilies; }

OxPlainTextDocumentLayout *OxTextEditor::editHistory() const
{
    return dynamic_cast<OxPlainTextDocumentLayout *>(ui->plainTextEdit->document()->documentLayout());
}

void OxTextEditor::setSourceText(const QString &text)
{
    writeBackUnwritten();
    OxPlainTextEdit *edit = ui->plainTextEdit;
    edit->navigating = false;
    edit->setReadOnly(false);
    edit->setEnabled(true);
    m_loading = true;
    edit->setPlainText(text);
    m_loading = false;
    m_keptFromNewerText = false;
    // the loaded text is where undo stops: never an empty editor, never another note's text
    if (OxPlainTextDocumentLayout *history = editHistory())
        history->restart();
    SingleDocUtil *util = SingleDocUtil::instance();
    SingleDoc *document = SingleDocUtil::currentDocument();
    NoteRef *noteRef = document->editingNoteRef();
    const Note *note = noteRef ? noteRef->note() : nullptr;
    m_sourceDocument = document;
    m_sourceNoteRefId = noteRef ? util->context->idOf(noteRef) : 0;
    m_writtenText = note ? note->text() : text;
    m_shownText = m_writtenText == text ? edit->toPlainText() : shownForm(m_writtenText);
    announceTyping();
}

void OxTextEditor::focusSource(bool selectAll)
{
    OxPlainTextEdit *edit = ui->plainTextEdit;
    QTextCursor c = edit->textCursor();
    if (selectAll) {
        c.movePosition(QTextCursor::Start);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    } else {
        c.movePosition(QTextCursor::End);
    }
    edit->setTextCursor(c);
    edit->setFocus(Qt::OtherFocusReason);
}

void OxTextEditor::letGoOfNote()
{
    m_sourceDocument = nullptr;
    m_sourceNoteRefId = 0;
    ui->plainTextEdit->setEnabled(false);
    announceTyping();
}

void OxTextEditor::postSelectRange(int start, int end)
{
    QPointer<OxTextEditor> self(this);
    postToMainWindow(
        [self, start, end] {
            if (!self)
                return;
            self->suppressSync = true;
            OxPlainTextEdit *edit = self->ui->plainTextEdit;
            const int length = edit->toPlainText().length();
            QTextCursor c = edit->textCursor();
            c.setPosition(qBound(0, start, length));
            c.setPosition(qBound(0, end, length), QTextCursor::KeepAnchor);
            edit->setTextCursor(c);
            edit->setFocus(Qt::OtherFocusReason);
        },
        10);
}

void OxTextEditor::insertCompletion(int start, int end, int backOffset, const QString &candidate)
{
    QTextCursor c = ui->plainTextEdit->textCursor();
    c.insertText(candidate.mid(qMax(0, end - start)));
    c.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, qMax(0, backOffset));
    ui->plainTextEdit->setTextCursor(c);
}

void OxTextEditor::applyCompletionKey(int, int, const QString &text)
{
    QTextCursor c = ui->plainTextEdit->textCursor();
    if (text == QLatin1String("\b"))
        c.deletePreviousChar();
    else if (text == QString(QChar(0x7f)))
        c.deleteChar();
    else
        c.insertText(text);
    ui->plainTextEdit->setTextCursor(c);
    openCompletion();
}

void OxTextEditor::openCompletion() { openCompletion(false); }

void OxTextEditor::openCompletion(bool reentered)
{
    OxPlainTextEdit *edit = ui->plainTextEdit;
    const auto moveCursorTo = [edit](int position) {
        QTextCursor c = edit->textCursor();
        c.setPosition(qBound(0, position, edit->document()->characterCount() - 1));
        edit->setTextCursor(c);
    };
    QString text = edit->toPlainText();
    int pos = edit->textCursor().position();
    int rangeStart = 0;
    int count = 0;
    QString common;
    bool unique = false;
    int backOffset = 0;
    completeBox->clearCandidates();
    OxTextWord::instance()->completeAt(text, pos, fontFamilies, [&](int start, QVector<QString> *texts, QVector<int> *offsets) {
        moveCursorTo(start);
        rangeStart = start;
        count = texts->size();
        if (count == 1) {
            common = texts->first();
            unique = true;
            backOffset = offsets->value(0);
        } else if (count > 1) {
            common = commonPrefix(*texts);
        }
        completeBox->setCandidates(start, pos, *texts, *offsets);
    });

    // Right after a word, candidates for a new one get a blank in front of them.
    if (pos == rangeStart && count > 0 && pos > 0 && !isBlank(text.at(pos - 1))) {
        QTextCursor c = edit->textCursor();
        c.setPosition(pos);
        c.insertText(QStringLiteral(" "));
        pos += 1;
        text = edit->toPlainText();
        completeBox->clearCandidates();
        OxTextWord::instance()->completeAt(text, pos, fontFamilies,
                                           [&](int start, QVector<QString> *texts, QVector<int> *offsets) {
                                               rangeStart = start;
                                               count = texts->size();
                                               completeBox->setCandidates(start, pos, *texts, *offsets);
                                           });
    }

    const QRect caret = edit->cursorRect();
    const QPoint at = edit->viewport()->mapToGlobal(caret.bottomLeft());
    moveCursorTo(pos);
    CustomWidget::showAt(completeBox);
    completeBox->move(at);
    completeBox->activateWindow();
    completeBox->closeOnDeactivation = true;

    const int typed = pos - rangeStart;
    if (common.isEmpty() || typed < 0 || typed >= common.length())
        return;
    QTextCursor c = edit->textCursor();
    c.insertText(common.mid(typed));
    if (unique) {
        c.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, qMax(0, backOffset));
        edit->setTextCursor(c);
        completeBox->close();
    } else {
        edit->setTextCursor(c);
        // The typed part now equals the shared prefix, so one more pass offers the rest; it may
        // not call itself again, whatever the candidates turn out to be.
        if (!reentered)
            openCompletion(true);
    }
}

void OxTextEditor::decorateSource()
{
    OxPlainTextEdit *edit = ui->plainTextEdit;
    OxPlainTextDocumentLayout *history = editHistory();
    decorating = true;
    if (history)
        history->replaying = true; // colours are no edits
    const QTextCharFormat savedFormat = edit->currentCharFormat();
    // the selection stays: a new note's selected text is replaced by what is typed first
    const int savedAnchor = edit->textCursor().anchor();
    const int savedPosition = edit->textCursor().position();
    const QString text = edit->toPlainText();
    const int length = text.length();
    int done = 0;

    // One edit block: the layout and the views hear of the whole pass once.
    QTextCursor c(edit->document());
    c.beginEditBlock();
    const auto paint = [&c, length](int from, int to, const QColor &colour) {
        c.setPosition(qBound(0, from, length));
        c.setPosition(qBound(0, to, length), QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setForeground(QBrush(colour, Qt::SolidPattern));
        c.mergeCharFormat(format);
    };
    OxTextWord::instance()->decorate(text, [&](OxSourceDecorate *record) {
        if (done < record->start) {
            paint(done, record->start, Qt::black);
            done = record->start;
        }
        if (done < record->end + 1) {
            paint(done, record->end + 1, record->color ? *record->color : QColor(Qt::black));
            done = record->end + 1;
        }
    });
    if (done < length)
        paint(done, length, Qt::black);
    c.endEditBlock();

    QTextCursor restored = edit->textCursor();
    restored.setPosition(qBound(0, savedAnchor, length));
    restored.setPosition(qBound(0, savedPosition, length), QTextCursor::KeepAnchor);
    edit->setTextCursor(restored);
    edit->setCurrentCharFormat(savedFormat);
    if (history)
        history->replaying = false;
    decorating = false;
    edit->viewport()->update();
    if (ui->cbSync->isChecked())
        applyToNote();
}

void OxTextEditor::applyToNote()
{
    // The typing is the source note's, whichever note the canvas edits now.
    writeBackUnwritten();
}

bool OxTextEditor::sourceGone() const { return m_sourceNoteRefId != 0 && !sourceNoteRef(); }

NoteRef *OxTextEditor::sourceNoteRef() const
{
    if (m_sourceNoteRefId == 0 || SingleDocUtil::currentDocument() != m_sourceDocument)
        return nullptr;
    return dynamic_cast<NoteRef *>(SingleDocUtil::instance()->context->objectOf(m_sourceNoteRefId));
}

QRect OxTextEditor::sourceNoteOnScreen() const
{
    NoteRef *noteRef = sourceNoteRef();
    const com::vorlen::graphic::Rect *b = noteRef ? noteRef->bound() : nullptr;
    return b ? documentRectOnScreen(QRect(b->left, b->top, b->width, b->height)) : QRect();
}

bool OxTextEditor::holdsTyping() const
{
    return ui->plainTextEdit->toPlainText() != m_shownText && sourceNoteRef();
}

void OxTextEditor::followNote(const QObject *changed)
{
    NoteRef *source = sourceNoteRef();
    const Note *note = source ? source->note() : nullptr;
    if (!note || note != changed || note->text() == m_writtenText || holdsTyping())
        return;
    showNoteText(note->text());
}

void OxTextEditor::showNoteText(const QString &text)
{
    OxPlainTextEdit *edit = ui->plainTextEdit;
    const int position = edit->textCursor().position();
    OxPlainTextDocumentLayout *history = editHistory();
    const int mark = history ? history->current : 0;
    const QString before = edit->toPlainText();
    // coloured as a loaded text is, also right after a find's selection
    suppressSync = false;
    m_loading = true;
    edit->setPlainText(text);
    m_loading = false;
    // Texts of the note that the editor only followed (the newer text kept on "否", then the
    // document's undo taking it back) are one step: Ctrl+Z goes straight back to the typing.
    if (history)
        history->joinFollowed(mark, before);
    m_writtenText = text;
    m_shownText = edit->toPlainText();
    QTextCursor c = edit->textCursor();
    c.setPosition(qMin(position, m_shownText.length()));
    edit->setTextCursor(c);
    announceTyping();
}

bool OxTextEditor::writeBackUnwritten()
{
    NoteRef *noteRef = sourceNoteRef();
    Note *note = noteRef ? noteRef->note() : nullptr;
    const QString text = ui->plainTextEdit->toPlainText();
    if (!note)
        return true;
    // what asked goes on to take the editor away (a menu command's own question came first)
    if (m_keptFromNewerText)
        return false;
    if (text == m_shownText)
        return true;
    if (note->text() != m_writtenText) {
        // Changed elsewhere since it was loaded.
        if (shownForm(note->text()) == text) {
            // into what the editor shows: nothing to write
            m_writtenText = note->text();
            m_shownText = text;
            announceTyping();
            return true;
        }
        // The newer text is replaced only when the user says so.
        const bool replace = askYesNo(QStringLiteral("记录已在别处修改，是否用标记编辑器中的文本替换？"));
        // the question let other work run
        noteRef = sourceNoteRef();
        if (!(note = noteRef ? noteRef->note() : nullptr))
            return true;
        if (!replace) {
            // it stays, and the editor shows it, in front: its Ctrl+Z brings the typing back
            showNoteText(note->text());
            if (isVisible()) {
                raise();
                activateWindow();
            }
            // Until the work that asked is over: a menu command asks as it starts, and what it
            // then does (a new document, say) must not take the editor away either.
            m_keptFromNewerText = true;
            QPointer<OxTextEditor> self(this);
            postToMainWindow([self] {
                if (self)
                    self->m_keptFromNewerText = false;
            });
            return false;
        }
    }
    // Known before the change is reported, so that the report is not taken for a change elsewhere.
    m_writtenText = text;
    m_shownText = text;
    if (note->text() != text) {
        // A note edited in place elsewhere is committed first, as a step of its own.
        NoteRef *edited = SingleDocUtil::currentDocument()->editingNoteRef();
        if (edited && edited != noteRef) {
            com::vorlen::pinwell::ui::crud::OnFinishEditNote::fire(mainWindow());
            noteRef = sourceNoteRef();
            if (!(note = noteRef ? noteRef->note() : nullptr))
                return true;
        }
        note->modifyText(text);
        // Fitted before the commit, so the new text and the bound it needs are one undo step.
        com::vorlen::pinwell::ui::crud::measureEditedNote(noteRef);
        SingleDocUtil::instance()->commit();
        updateCanvas(mainWindow());
    }
    announceTyping();
    return true;
}

void OxTextEditor::announceTyping()
{
    const bool held = holdsTyping();
    if (held == m_typingAnnounced)
        return;
    m_typingAnnounced = held;
    if (MainWindow *window = mainWindow())
        com::vorlen::pinwell::ui::OnUpdateCurrentDocument::fire(
            window, ConfigUtil::currentConfig()->props()->modified() || held);
}

void OxTextEditor::on_plainTextEdit_textChanged()
{
    QPointer<OxTextEditor> self(this);
    if (!decorating && !suppressSync) {
        postToMainWindow(
            [self] {
                if (self)
                    self->decorateSource();
            },
            1);
    } else if (suppressSync && !decorating && !m_loading && ui->cbSync->isChecked()) {
        // Not coloured, but in sync all the same: the first key typed over a find's selection.
        postToMainWindow(
            [self] {
                if (self && self->ui->cbSync->isChecked())
                    self->applyToNote();
            },
            1);
    }
    suppressSync = false;
    if (!decorating && !m_loading) {
        // the user's own change: what it holds is theirs to write
        m_keptFromNewerText = false;
        announceTyping();
    }
}

void OxTextEditor::on_pbError_clicked()
{
    OxPlainTextEdit *edit = ui->plainTextEdit;
    const QString text = edit->toPlainText();
    OxTextML::instance()->errorPosition(text, text.length(), [edit, &text](int position, auto *) {
        QTextCursor c = edit->textCursor();
        c.setPosition(qBound(0, position, text.length()));
        edit->setTextCursor(c);
        edit->setFocus(Qt::OtherFocusReason);
    });
}

void OxTextEditor::on_pbFormat_clicked()
{
    OxPlainTextEdit *edit = ui->plainTextEdit;
    edit->setPlainText(OxTextML::instance()->formatSource(edit->toPlainText()));
    edit->setFocus(Qt::OtherFocusReason);
}

void OxTextEditor::on_pbPrev_clicked() { selectPreviousElement(ui->plainTextEdit); }
void OxTextEditor::on_pbPost_clicked() { selectNextElement(ui->plainTextEdit); }
void OxTextEditor::on_pbUp_clicked() { selectEnclosingElement(ui->plainTextEdit); }

void OxTextEditor::on_cbSync_clicked()
{
    if (ui->cbSync->isChecked())
        applyToNote();
}

void OxTextEditor::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods == Qt::ControlModifier && event->key() == Qt::Key_S)
        applyToNote();
    else if (mods == Qt::ControlModifier && event->key() == Qt::Key_Slash)
        openCompletion();
    else if (mods == Qt::NoModifier && event->key() == Qt::Key_Escape)
        completeBox->close();
}

void OxTextEditor::resizeEvent(QResizeEvent *event) { CustomWidget::resizeEvent(event); }

void OxTextEditor::closeEvent(QCloseEvent *event)
{
    // Asked when the deferred close comes, once whatever asked for it is done. After "否" the
    // window stays on its note, and a later close is deferred again.
    if (closing && isVisible() && !writeBackUnwritten()) {
        closing = false;
        event->ignore();
        return;
    }
    CustomWidget::closeEvent(event);
}

void OxTextEditor::hideEvent(QHideEvent *event)
{
    writeBackUnwritten();
    // The window is the note's edit: once it is gone the note is no longer edited (nor kept from
    // the auto-save).
    NoteRef *source = sourceNoteRef();
    if (source && source == SingleDocUtil::currentDocument()->editingNoteRef())
        com::vorlen::pinwell::ui::crud::OnFinishEditNote::fire(mainWindow());
    if (!event->spontaneous())
        letGoOfNote();
    CustomWidget::hideEvent(event);
}

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

namespace {

NoteMeasure &installedMeasure()
{
    static NoteMeasure measure;
    return measure;
}

} // namespace

void setNoteMeasure(NoteMeasure measure) { installedMeasure() = std::move(measure); }

void measureEditedNote(NoteRef *noteRef)
{
    if (noteRef && installedMeasure())
        installedMeasure()(noteRef);
}

namespace {
// Its entry of the singleton table: an owner of a tool window, made on first use.
OxTextUtil *oxTextUtilSingleton = nullptr;
} // namespace

OxTextUtil *OxTextUtil::instance()
{
    if (!oxTextUtilSingleton) {
        oxTextUtilSingleton = new OxTextUtil;
        auto *editor = new OxTextEditor(nullptr);
        editor->setParent(mainWindow());
        setToolWindowFlags(editor);
        oxTextUtilSingleton->editor = editor;
        const QPointer<OxTextEditor> held(editor);
        // First shown over the canvas, beside the note it opens on.
        editor->placeOnFirstShow = true;
        editor->workedOn = [held] { return held ? held->sourceNoteOnScreen() : QRect(); };
        setHeldTyping([held] { return held && held->holdsTyping(); },
                      [held] { return !held || held->writeBackUnwritten(); });
    }
    return oxTextUtilSingleton;
}

void OxTextUtil::showWindow(bool visible)
{
    editor->setVisible(visible);
    if (!visible)
        return;
    CustomWidget::showAt(editor);
    editor->activateWindow();
}

void OxTextUtil::selectSource(int start, int end) { editor->postSelectRange(start, end); }

}}}}} // namespace com::vorlen::pinwell::ui::crud
