// The outline tests find rows by what they show.
#pragma once

#include <QAbstractItemModel>

// The first row showing that name, pre-order from below `parent`; invalid when none does.
inline QModelIndex rowNamed(const QAbstractItemModel *model, const QString &name, const QModelIndex &parent = QModelIndex())
{
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex at = model->index(r, 0, parent);
        if (at.data().toString() == name)
            return at;
        const QModelIndex below = rowNamed(model, name, at);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}
