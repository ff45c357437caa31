/*
 * Lets the user enter a link in a modal dialog and writes it to the content of the selected
 * placements. editSelectionHyperlink prefills the dialog, runs it, and goes on only if
 * isAccepted() holds; setHyperlink then stores and commits, and the canvas is repainted last. The
 * dialog's buttons reach their slots by object name, so the names given in setupUi are part of the
 * wiring.
 */
#include "editing/hyperlink.h"

#include "shell/modules/singletons.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "canvas/geometry/selection.h"
#include "docmodel/diagram/singledocutil.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

void Ui_InputHyperlink::setupUi(QDialog *w)
{
    if (w->objectName().isEmpty())
        w->setObjectName(QStringLiteral("InputHyperlink"));
    w->resize(710, 145);
    leLink = new QLineEdit(w);
    leLink->setObjectName(QStringLiteral("leLink"));
    leLink->setGeometry(QRect(50, 27, 531, 30));
    label = new QLabel(w);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(QRect(10, 30, 31, 20));
    pbSelectFile = new QPushButton(w);
    pbSelectFile->setObjectName(QStringLiteral("pbSelectFile"));
    pbSelectFile->setGeometry(QRect(600, 26, 93, 30));
    pbOk = new QPushButton(w);
    pbOk->setObjectName(QStringLiteral("pbOk"));
    pbOk->setGeometry(QRect(450, 90, 93, 28));
    pbOk->setDefault(true);
    pbCancel = new QPushButton(w);
    pbCancel->setObjectName(QStringLiteral("pbCancel"));
    pbCancel->setGeometry(QRect(580, 90, 93, 28));
    // Texts are set once all widgets exist, since retranslateUi dereferences them.
    retranslateUi(w);
    // Connects slots named on_<object name>_<signal>, so it must follow the creation and naming of
    // the children. Renaming "pbOk", for instance, would leave on_pbOk_clicked without its button.
    QMetaObject::connectSlotsByName(w);
}

void Ui_InputHyperlink::retranslateUi(QDialog *w)
{
    w->setWindowTitle(QCoreApplication::translate("InputHyperlink", "输入链接"));
    label->setText(QCoreApplication::translate("InputHyperlink", "链接"));
    pbSelectFile->setText(QCoreApplication::translate("InputHyperlink", "选择文件"));
    pbOk->setText(QCoreApplication::translate("InputHyperlink", "确定"));
    pbCancel->setText(QCoreApplication::translate("InputHyperlink", "取消"));
}

namespace {
// A function-local static, built on first use and so independent of the order in which globals are
// initialised.
std::function<void(InputHyperlink *)> &runner()
{
    static std::function<void(InputHyperlink *)> r;
    return r;
}
} // namespace

InputHyperlink::InputHyperlink(QWidget *parent) : CustomDialog(parent), m_ui(new Ui_InputHyperlink)
{
    m_ui->setupUi(this);
}

// Frees only the struct of pointers; the widgets are children of the dialog, and Qt deletes them
// with it.
InputHyperlink::~InputHyperlink() { delete m_ui; }

void InputHyperlink::setLink(const QString &text) { m_ui->leLink->setText(text); }

void InputHyperlink::run(InputHyperlink *dialog)
{
    if (runner())
        runner()(dialog);
    else
        dialog->exec();
}

void InputHyperlink::setRunner(std::function<void(InputHyperlink *)> r) { runner() = std::move(r); }

// The outcome travels in m_accepted, not in the dialog's result code, as close() is not accept().
// Setting the flag after close() is early enough: exec() returns only once this slot has finished.
// A field of blanks trims to an empty link, which still counts as confirmed.
void InputHyperlink::on_pbOk_clicked()
{
    m_link = m_ui->leLink->text().trimmed();
    close();
    m_accepted = true;
}

void InputHyperlink::on_pbCancel_clicked() { close(); }

void InputHyperlink::on_pbSelectFile_clicked()
{
    const QString path = chooseOpenFile(QCoreApplication::translate("InputHyperlink", "选择打开的文件"), QString(),
                                        QStringLiteral("*.* (*.*)"));
    // Cancelled: what the field held stays, rather than an address of the root folder.
    if (path.isEmpty())
        return;
    m_link = com::vorlen::pinwell::ui::basic::fileLink(path);
    m_ui->leLink->setText(m_link);
}

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using namespace ::com::vorlen::pinwell::doc;

namespace {
HyperlinkUtil *utilSingleton = nullptr;
[[maybe_unused]] const bool utilMade = (loadTimeInstance(utilSingleton), true);

// The link belongs to the content a placement refers to, not to the placement; null and elements
// that are no placements have none.
PdeNode *contentOf(GraphicElement *e)
{
    if (!e || !isKindOf(e->typeCode(), TypeGeNode))
        return nullptr;
    return ::com::vorlen::utils::elementOfRef(static_cast<GeNode *>(e));
}
} // namespace

HyperlinkUtil *HyperlinkUtil::instance() { return loadTimeInstance(utilSingleton); }

void HyperlinkUtil::setHyperlink(const QString &link)
{
    bool set = false;
    const QVector<GraphicElement *> selected = SingleDocUtil::currentDocument()->selectedRefList()->list();
    for (GraphicElement *e : selected) {
        if (PdeNode *content = contentOf(e)) {
            content->modifyHyperlink(link);
            set = true;
        }
    }
    if (set)
        SingleDocUtil::instance()->commit();
}

void editSelectionHyperlink(MainWindow *window)
{
    InputHyperlink dialog(window);
    // The first link that is not empty wins, in selection order. For placements with "", "a" and
    // "b" the dialog shows "a", and confirming it unchanged writes "a" to all three.
    for (GraphicElement *e : SingleDocUtil::currentDocument()->selectedRefList()->list()) {
        PdeNode *content = contentOf(e);
        if (content && !content->hyperlink().isEmpty()) {
            dialog.setLink(content->hyperlink());
            break;
        }
    }
    InputHyperlink::run(&dialog);
    // Ask the flag, not the text: choosing a file fills link() even when the dialog is cancelled
    // afterwards.
    if (!dialog.isAccepted())
        return;
    HyperlinkUtil::instance()->setHyperlink(dialog.link());
    updateCanvas(window);
}

QString fileLink(const QString &path)
{
    // A Linux path is absolute already: "file://" and the path, with blanks and the like encoded.
    return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
