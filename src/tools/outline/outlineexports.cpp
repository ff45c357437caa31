// The outline's exports, started from its context menu ("导出(GIF)", "导出网页(html)"). Both
// picture every topic below the current entry, in the tree's order: each topic's view is shown
// and the canvas painted as the window shows it. The view stays at the last topic.
#include "tools/outline/classifytreeeditor.h"

#include "shell/ui/customtreeview.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "docmodel/diagram/diagram.h"
#include "tools/export/outlineshow.h"
#include "tools/export/pictures.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStandardItemModel>

using namespace com::vorlen::pinwell::doc;
using namespace com::vorlen::pinwell::ui::impexp;

namespace {

// A topic that pictures something: one on a placed note or shape.
bool picturesSomething(AbstractTopic *e)
{
    if (!e || !e->isAlive() || e->typeCode() != TypeTopic)
        return false;
    GraphicElement *ge = static_cast<Topic *>(e)->geRef();
    return ge && (ge->typeCode() == TypeNoteRef || ge->typeCode() == TypeShapeRef);
}

using Export = bool (*)(const QString &, int, int, const PictureSource &);

// Asks where, then writes the pictures of the topics below the current entry with `write`.
void exportTopics(ClassifyTreeEditor *editor, const QString &filter, Export write)
{
    MainWindow *window = mainWindow();
    if (!window)
        return;
    // The current entry and everything below it, pre-order. Without a current entry nothing is
    // pictured, but the file is still written.
    QVector<QPointer<Topic>> topics;
    std::function<void(const QModelIndex &)> collect = [&](const QModelIndex &at) {
        AbstractTopic *e = editor->elementAt(at);
        if (picturesSomething(e))
            topics.append(static_cast<Topic *>(e));
        for (int r = 0; r < editor->model()->rowCount(at); ++r)
            collect(editor->model()->index(r, 0, at));
    };
    const QModelIndex start = editor->tree()->currentIndex();
    if (start.isValid())
        collect(start);
    const int width = window->width();
    const int height = window->height();

    const QString path = chooseSaveFile(QStringLiteral("选择保存位置"),
                                        QCoreApplication::applicationDirPath() + QStringLiteral("/"), filter);
    if (path.isEmpty())
        return;
    int next = 0;
    const bool written = write(path, width, height, [&](QImage *picture) {
        // the question ran an event loop: what went away meanwhile is passed over
        while (next < topics.size() && !picturesSomething(topics[next].data()))
            ++next;
        if (next == topics.size())
            return false;
        ClassifyTreeEditor::showTopic(topics[next++].data());
        *picture = canvasPicture(window, width, height);
        return true;
    });
    // The canvas follows the view the last topic left.
    if (!topics.isEmpty())
        updateCanvas(window);
    if (!written)
        showInformation(QStringLiteral("保存失败！"));
}

} // namespace

void ClassifyTreeEditor::exportGif() { exportTopics(this, QStringLiteral("gif图片(*.gif)"), &writeGifAnimation); }

void ClassifyTreeEditor::exportHtml() { exportTopics(this, QStringLiteral("HTML网页(*.html)"), &writeSlideShow); }
