/*
 * Lets the user edit a JSON object as a table of keys and values. editJson parses the text, fill
 * spreads the object over the rows, and after OK collect builds the object anew. Two members carry
 * what the cells cannot: m_shown remembers each row's original value beside its text, and m_hidden
 * holds the entries that got no row. fill must therefore run before collect, and both must treat
 * the rows alike.
 */
#include "windows/dialogs/extradialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QTableWidget>

void Ui_ExtraDialog::setupUi(QDialog *w)
{
    if (w->objectName().isEmpty())
        w->setObjectName(QStringLiteral("ExtraDialog"));
    w->resize(829, 485);

    buttonBox = new QDialogButtonBox(w);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setGeometry(QRect(50, 440, 711, 32));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    tableWidget = new QTableWidget(w);
    // The columns must exist before their header items can be set.
    tableWidget->setColumnCount(2);
    tableWidget->setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral("键")));
    tableWidget->setHorizontalHeaderItem(1, new QTableWidgetItem(QStringLiteral("值")));
    tableWidget->setRowCount(ExtraDialog::Rows);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setGeometry(QRect(20, 10, 781, 401));
    tableWidget->setAutoFillBackground(false);
    tableWidget->setStyleSheet(QStringLiteral("QHeaderView::section{background:rgb(220, 220, 220);}\n"
                                              "font: 9pt \"宋体\";"));
    tableWidget->setFrameShape(QFrame::StyledPanel);
    tableWidget->setFrameShadow(QFrame::Sunken);
    tableWidget->setMidLineWidth(1);
    tableWidget->setAlternatingRowColors(true);
    tableWidget->setShowGrid(true);
    tableWidget->setGridStyle(Qt::SolidLine);
    tableWidget->setWordWrap(true);
    tableWidget->setCornerButtonEnabled(true);
    for (QHeaderView *header : {tableWidget->horizontalHeader(), tableWidget->verticalHeader()}) {
        header->setVisible(true);
        header->setCascadingSectionResizes(false);
        header->setHighlightSections(true);
        header->setProperty("showSortIndicator", QVariant(false));
        // The value column takes the room the keys leave.
        header->setStretchLastSection(header->orientation() == Qt::Horizontal);
    }

    w->setWindowTitle(QStringLiteral("附加属性"));
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, w, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, w, &QDialog::reject);
    QMetaObject::connectSlotsByName(w);
}

ExtraDialog::ExtraDialog(QWidget *parent) : CustomDialog(parent), m_ui(new Ui_ExtraDialog)
{
    m_ui->setupUi(this);
    // The buttons exist only because setupUi asked for Ok and Cancel; without them button() would
    // return null.
    m_ui->buttonBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    m_ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
}

ExtraDialog::~ExtraDialog() { delete m_ui; }

namespace {

// A value as one cell shows it: a string as it is, anything else as its JSON text.
QString cellText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        // Numbers, Booleans and null: the text they have inside a JSON array.
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
    }
}

} // namespace

void ExtraDialog::fill(const QJsonObject &object)
{
    QTableWidget *table = m_ui->tableWidget;
    // Every row gets fresh items, and the table deletes those they replace, so nothing of an
    // earlier object remains.
    for (int j = 0; j < Rows; ++j) {
        table->setItem(j, 0, new QTableWidgetItem);
        table->setItem(j, 1, new QTableWidgetItem);
    }
    m_shown = QVector<Shown>(Rows);
    m_hidden = QJsonObject();
    int j = 0;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A blank key would be taken for an empty row by collect, and entries beyond the last row
        // have no place to go. Both are set aside here, so editing does not lose them.
        if (it.key().trimmed().isEmpty() || j == Rows) {
            m_hidden.insert(it.key(), it.value());
            continue;
        }
        m_shown[j] = {cellText(it.value()), it.value()};
        table->item(j, 0)->setText(it.key());
        table->item(j, 1)->setText(m_shown[j].text);
        ++j;
    }
}

QJsonObject ExtraDialog::collect() const
{
    // Starts from the hidden entries, so a visible row with the same key replaces a hidden one;
    // among equal keys in the table the lowest row wins.
    QJsonObject result = m_hidden;
    const QTableWidget *table = m_ui->tableWidget;
    for (int j = 0; j < Rows; ++j) {
        const QTableWidgetItem *keyItem = table->item(j, 0);
        const QString key = keyItem ? keyItem->text() : QString();
        // Clearing a key is thus how an entry is deleted, whatever its value cell still holds.
        if (key.trimmed().isEmpty())
            continue;
        const QTableWidgetItem *valueItem = table->item(j, 1);
        const QString text = valueItem ? valueItem->text() : QString();
        const Shown &shown = m_shown.at(j);
        // A cell the user did not touch gives back what it stood for; what was typed is text.
        const bool untouched = !shown.value.isUndefined() && text == shown.text;
        // A number 5 left alone returns as a number, but changed to 6 it returns as the string
        // "6". The comparison goes by row, so renaming a key keeps the type of its value.
        result.insert(key, untouched ? shown.value : QJsonValue(text));
    }
    return result;
}

QString ExtraDialog::editJson(QString text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Text that does not parse, or whose top level is not an object, opens an empty table.
    fill(error.error == QJsonParseError::NoError ? document.object() : QJsonObject());
    // Cancelling gives back the very text passed in, while OK writes the JSON anew, so its layout
    // may differ even without an edit.
    if (exec() != QDialog::Accepted)
        return text;
    // A cell still open for editing hands its text over when it stops being the current one.
    m_ui->tableWidget->setCurrentItem(nullptr);
    return QString::fromUtf8(QJsonDocument(collect()).toJson());
}
