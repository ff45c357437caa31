// The key/value dialog ("附加属性"): a flat JSON object edited as a table of ten key/value rows.
#pragma once

#include "shell/ui/customwidget.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QVector>

class QDialogButtonBox;
class QTableWidget;

struct Ui_ExtraDialog {
    QDialogButtonBox *buttonBox = nullptr;
    QTableWidget *tableWidget = nullptr;
    void setupUi(QDialog *w);
};

class ExtraDialog : public CustomDialog {
    Q_OBJECT
public:
    static constexpr int Rows = 10;

    explicit ExtraDialog(QWidget *parent);
    ~ExtraDialog() override;

    QTableWidget *table() const { return m_ui->tableWidget; }
    QDialogButtonBox *buttons() const { return m_ui->buttonBox; }

    // Shows the object's members in the table and runs the dialog. "确定" returns the table as
    // indented JSON; any other way out returns `text` unchanged, so the caller stores nothing.
    // Nothing the table cannot show is lost: members past the tenth row and members with a
    // blank key come back unchanged, and a value left as shown keeps its JSON type.
    QString editJson(QString text);

private:
    void fill(const QJsonObject &object);
    QJsonObject collect() const;

    // What row j showed in its value cell, and the value that stood for (undefined for a row
    // that showed no member).
    struct Shown {
        QString text;
        QJsonValue value = QJsonValue(QJsonValue::Undefined);
    };
    QVector<Shown> m_shown;
    // Members the table does not show, returned as they came.
    QJsonObject m_hidden;
    Ui_ExtraDialog *m_ui;
};
