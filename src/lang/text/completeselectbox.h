// The completion pop-up of the markup editor: a frameless list of candidates that forwards typed
// keys to its owner and hands the chosen candidate back. It knows nothing of what the candidates
// are; it keeps the two source positions it was given and returns them with the choice.
#pragma once

#include "shell/ui/customwidget.h"

#include <QString>
#include <QVector>

class OxTextEditor;
class QEvent;
class QListView;
class QModelIndex;
class QStandardItemModel;
class QVBoxLayout;

class CompleteSelectBox : public CustomWidget {
    Q_OBJECT
public:
    explicit CompleteSelectBox(QWidget *parent = nullptr);
    ~CompleteSelectBox() override;

    // Item data role of a row's cursor offset: how far the owner moves its cursor back after
    // inserting the candidate.
    static constexpr int BackOffsetRole = Qt::UserRole + 1;

    void clearCandidates();
    // Appends one row per candidate (the owner clears first), makes row 0 current when a row was
    // added, and keeps the pop-up open on deactivation until the owner sets the flag again.
    void setCandidates(int start, int caret, const QVector<QString> &texts, const QVector<int> &backOffsets);

    // Set by the owner once it has shown and activated the pop-up.
    bool closeOnDeactivation = false;
    int completionStart = 0;
    int caretPosition = 0;
    OxTextEditor *owner = nullptr;

    QListView *lvCodes = nullptr;
    QStandardItemModel *model() const { return m_model; }

public slots:
    void on_lvCodes_doubleClicked(const QModelIndex &index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Commits sent to the pop-up itself are dropped; those in the list reach the owner.
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    // Hands a row (or nothing: "" and 0) to the owner.
    void applyRow(const QModelIndex &index);

    QVBoxLayout *verticalLayout = nullptr;
    QStandardItemModel *m_model = nullptr;
};
