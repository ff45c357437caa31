/*
 * Builds a one-button widget that flips the configured tool between 0 and 1, then fires
 * OnDrawToolToggled once the new tool is stored.
 */
#include "canvas/view/viewareatoolbar.h"

#include "shell/events/arrangeevents.h"
#include "docmodel/config/configutil.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace framework { namespace toolbar {
namespace area {

using ::com::vorlen::pinwell::config::ConfigUtil;

ViewAreaToolBar::ViewAreaToolBar(QWidget *parent) : QWidget(parent), m_pushButton(new QPushButton(this))
{
    // connectSlotsByName matches this name to on_pushButton_clicked, so it must be set before that
    // call.
    m_pushButton->setObjectName(QStringLiteral("pushButton"));
    m_pushButton->setCheckable(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pushButton);
    QMetaObject::connectSlotsByName(this);
}

void ViewAreaToolBar::on_pushButton_clicked()
{
    auto *props = ConfigUtil::currentConfig()->props();
    props->modifyCurrentTool(props->currentTool() == 0 ? 1 : 0);
    // The click has already flipped the button, perhaps wrongly: with tool 3 active and the button
    // unchecked, it becomes checked while the tool goes to 0, and this unchecks it.
    if (auto *button = qobject_cast<QPushButton *>(sender()))
        button->setChecked(props->currentTool() == 1);
    ::com::vorlen::pinwell::ui::basic::OnDrawToolToggled::fire();
}

}}}}}}} // namespace com::vorlen::pinwell::ui::framework::toolbar::area
