// Shared ground of the property-tree tests: a tree in a host widget, providers over fixed
// elements, a throttle clock of the test's own, scripted colour answers, and walks over a
// built tree.
#pragma once

#include <QComboBox>
#include <QSpinBox>
#include <QtTest>
#include <functional>
#include <memory>

#include "support/delayedcalls.h"
#include "canvas/canvastest.h"
#include "shell/ui/helpers.h"
#include "panels/ndeuielement.h"
#include "panels/ndeuirows.h"

namespace paneltest {

using namespace canvastest;
using com::vorlen::doc::NewDocumentElement;
using com::vorlen::ui::NdeuiClock;
using com::vorlen::ui::NdeuiElement;
using com::vorlen::ui::NdeuiElements;
using com::vorlen::ui::NdeuiElementsProvider;
using com::vorlen::ui::NdeuiWindow;

// A tree of type T hosted by a plain widget. The tree goes first, the host after it.
template <class T>
struct Hosted {
    QWidget host;
    T tree;
    int changes = 0;
    Hosted()
    {
        tree.widget = &host;
        tree.changeCallback = [this] { ++changes; };
    }
};

// A provider that yields the given elements, a new list on every call.
inline NdeuiElementsProvider provide(const QVector<NewDocumentElement *> &elements)
{
    return [elements] { return new NdeuiElements(elements); };
}

// The throttle's clock and delayed calls under the test's control (half a second into a whole
// second at the start).
struct FakeClock : DelayedCalls {
    FakeClock() : DelayedCalls(1000000000500)
    {
        NdeuiClock::now() = [this] { return now; };
        NdeuiClock::postDelayed() = [this](std::function<void()> f, int delay) { post(std::move(f), delay); };
    }
    ~FakeClock() { NdeuiClock::restore(); }
};

// A root whose init is the test's.
class ScriptedWindow : public NdeuiWindow {
public:
    std::function<void(NdeuiWindow *)> make;
    void init() override
    {
        if (make)
            make(this);
    }
};

// Answers every colour question with `answer` (an invalid QVariant cancels); `during` runs
// while the "dialog" is open.
struct ColourAnswers {
    QList<DialogRequest> asked;
    QVariant answer;
    std::function<void()> during;
    ColourAnswers()
    {
        setDialogAnswerHook([this](const DialogRequest &r) {
            asked.append(r);
            if (during)
                during();
            return r.kind == DialogRequest::Color ? answer : QVariant();
        });
    }
    ~ColourAnswers() { setDialogAnswerHook(nullptr); }
};

inline void walk(NdeuiElement *node, const std::function<void(NdeuiElement *)> &visit)
{
    visit(node);
    for (NdeuiElement *child : node->children)
        walk(child, visit);
}

inline QList<NdeuiElement *> named(NdeuiElement *root, const QString &objectName)
{
    QList<NdeuiElement *> found;
    walk(root, [&](NdeuiElement *n) {
        if (n->objectName() == objectName)
            found << n;
    });
    return found;
}

template <class Row>
Row *row(NdeuiElement *root, const QString &objectName)
{
    const QList<NdeuiElement *> found = named(root, objectName);
    return found.isEmpty() ? nullptr : qobject_cast<Row *>(found.first());
}

// Whether the node and every node above it are shown.
inline bool visibleInTree(NdeuiElement *node)
{
    for (NdeuiElement *n = node; n; n = n->parent) {
        if (!n->shown)
            return false;
    }
    return true;
}

// The keys of the rows (leaves) shown under `node`, in tree order.
inline QStringList shownRowKeys(NdeuiElement *node)
{
    QStringList keys;
    walk(node, [&](NdeuiElement *n) {
        if (qobject_cast<com::vorlen::ui::NdeuiRow *>(n) && visibleInTree(n))
            keys << n->key;
    });
    return keys;
}

inline QString margins(NdeuiElement *n)
{
    return QString("%1/%2/%3/%4").arg(n->marginTop).arg(n->marginLeft).arg(n->marginRight).arg(n->marginBottom);
}

inline QString kindOf(NdeuiElement *n)
{
    if (qobject_cast<com::vorlen::ui::NdeuiComboBox *>(n))
        return "combo box";
    if (qobject_cast<com::vorlen::ui::NdeuiLineEdit *>(n))
        return "line edit";
    if (qobject_cast<com::vorlen::ui::NdeuiSpinBox *>(n))
        return "spin box";
    if (qobject_cast<com::vorlen::ui::NdeuiCheckBox *>(n))
        return "check box";
    if (qobject_cast<com::vorlen::ui::NdeuiLabel *>(n))
        return "label";
    if (qobject_cast<com::vorlen::ui::NdeuiPushButton *>(n))
        return "push button";
    if (qobject_cast<com::vorlen::ui::NdeuiFontComboBox *>(n))
        return "font combo box";
    if (qobject_cast<com::vorlen::ui::NdeuiColorPushButton *>(n))
        return "colour button";
    return "group";
}

// One line per node: the root and groups with their layout, rows with what their table gives.
// Only the first entry of a list group is written (the others are alike).
inline QStringList describeTree(NdeuiWindow *root)
{
    QStringList lines;
    lines << QString("root %1 %2 %3 %4 %5/%6")
                 .arg(root->objectName())
                 .arg(root->direction)
                 .arg(root->perLine)
                 .arg(margins(root))
                 .arg(root->spacingH)
                 .arg(root->spacingV);
    std::function<void(NdeuiElement *)> visit = [&](NdeuiElement *n) {
        if (auto *row = qobject_cast<com::vorlen::ui::NdeuiRow *>(n)) {
            QString range;
            if (auto *spin = qobject_cast<QSpinBox *>(row->widget))
                range = QString("%1-%2").arg(spin->minimum()).arg(spin->maximum());
            QStringList items;
            auto *combo = qobject_cast<QComboBox *>(row->widget);
            if (combo && qobject_cast<com::vorlen::ui::NdeuiComboBox *>(row)) {
                for (int i = 0; i < combo->count(); ++i)
                    items << combo->itemText(i);
            }
            lines << QString("%1|%2|%3|%4x%5|%6|%7|%8|%9")
                         .arg(row->key, kindOf(row), row->label)
                         .arg(row->editorWidth)
                         .arg(row->editorHeight)
                         .arg(row->labelWidth)
                         .arg(margins(row), range, items.join(','));
            return;
        }
        lines << QString("group %1 %2 %3 %4 %5/%6")
                     .arg(n->objectName(), n->key)
                     .arg(n->perLine)
                     .arg(margins(n))
                     .arg(n->spacingH)
                     .arg(n->spacingV);
        for (NdeuiElement *child : n->children) {
            if (child->index > 0 && child->objectName() == n->children.first()->objectName() && kindOf(child) == "group")
                break;
            visit(child);
        }
    };
    for (NdeuiElement *group : root->children)
        visit(group);
    return lines;
}

inline QString sizeText(NdeuiElement *node) { return QString("%1x%2").arg(node->totalWidth).arg(node->totalHeight); }

} // namespace paneltest
