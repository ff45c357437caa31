// The outline window ("分类大纲"). For now the empty window; the outline tree, its editing and
// its exports come with the auxiliary tools.
#pragma once

#include "shell/ui/customwidget.h"

class ClassifyTreeEditor : public CustomWidget {
    Q_OBJECT
public:
    explicit ClassifyTreeEditor(QWidget *parent);
    // Refills the tree from the current document; nothing to fill yet.
    void rebuildOutline();
};
