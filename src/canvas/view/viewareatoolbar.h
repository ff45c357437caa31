// A tool-bar widget whose one checkable button switches free-hand drawing on and off.
#pragma once

#include <QWidget>

QT_BEGIN_NAMESPACE
class QPushButton;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace framework { namespace toolbar {
namespace area {

class ViewAreaToolBar : public QWidget {
    Q_OBJECT
public:
    explicit ViewAreaToolBar(QWidget *parent = nullptr);
    QPushButton *pushButton() const { return m_pushButton; }

public slots:
    // Free hand when no tool is selected, else no tool; the sending button shows which.
    void on_pushButton_clicked();

private:
    QPushButton *m_pushButton;
};

}}}}}}} // namespace com::vorlen::pinwell::ui::framework::toolbar::area
