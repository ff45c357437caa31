#include "tools/outline/classifytreeeditor.h"

#include "shell/ui/helpers.h"

ClassifyTreeEditor::ClassifyTreeEditor(QWidget *parent) : CustomWidget(parent)
{
    setObjectName(QStringLiteral("ClassifyTreeEditor"));
    setWindowTitle(QStringLiteral("分类大纲"));
    resize(551, 397);
    setToolWindowFlags(this);
}

void ClassifyTreeEditor::rebuildOutline() {}
