// The completion pop-up of the markup editor: a frameless list of candidates that forwards typed
// keys to its owner and hands the chosen candidate back.
#pragma once

#include "shell/ui/customwidget.h"

#include <QString>
#include <QVector>

class OxTextEditor;
class QEvent;
class QListWidget;
class QModelIndex;

class CompleteSelectBox : public CustomWidget {
    Q_OBJECT
public:
    explicit CompleteSelectBox(QWidget *parent = nullptr);

    // Item data role of a row's back offset.
    static constexpr int BackOffsetRole = Qt::UserRole + 1;

    void clearCandidates();
    // The range being completed, the texts and their back offsets; selects the first row and
    // keeps the pop-up open when it loses activation until the owner asks otherwise.
    void setCandidates(int start, int end, const QVector<QString> &texts, const QVector<int> &backOffsets);

    OxTextEditor *owner = nullptr;
    bool closeOnDeactivation = false;
    int rangeStart = 0;
    int rangeEnd = 0;
    QListWidget *list;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void choose(const QModelIndex &index);
};
