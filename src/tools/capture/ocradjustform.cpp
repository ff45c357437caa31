/*
 * Recognises one picture with the two spin box values and shows the processed image and its text.
 * A caller sets the public picture and calls recognize(); afterwards a changed spin box does so
 * again, while the check boxes take effect only when the confirm button copies the text. The
 * constructor names the widgets so that Qt can join the slots to them.
 */
#include "tools/capture/ocradjustform.h"

#include "tools/capture/pipeline/ocrpipeline.h"
#include "tools/capture/pipeline/ocrresult.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

OcrAdjustForm::OcrAdjustForm(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    preview = new QLabel(this);
    preview->setObjectName(QStringLiteral("preview"));
    layout->addWidget(preview);
    textBox = new QPlainTextEdit(this);
    textBox->setObjectName(QStringLiteral("textBox"));
    layout->addWidget(textBox);

    auto *settings = new QHBoxLayout;
    spScale = new QSpinBox(this);
    spScale->setObjectName(QStringLiteral("spScale"));
    spScale->setRange(1, 10);
    spAvgR = new QSpinBox(this);
    spAvgR->setObjectName(QStringLiteral("spAvgR"));
    spAvgR->setRange(0, 20);
    cbRemoveSpaces = new QCheckBox(tr("删除空格"), this);
    cbRemoveSpaces->setObjectName(QStringLiteral("cbRemoveSpaces"));
    cbRemoveSpaces->setChecked(true);
    cbRemoveLineBreaks = new QCheckBox(tr("删除换行符"), this);
    cbRemoveLineBreaks->setObjectName(QStringLiteral("cbRemoveLineBreaks"));
    cbRemoveLineBreaks->setChecked(true);
    settings->addWidget(spScale);
    settings->addWidget(spAvgR);
    settings->addWidget(cbRemoveSpaces);
    settings->addWidget(cbRemoveLineBreaks);
    layout->addLayout(settings);

    auto *buttons = new QHBoxLayout;
    pbOk = new QPushButton(tr("确定"), this);
    pbOk->setObjectName(QStringLiteral("pbOk"));
    pbCancel = new QPushButton(tr("取消"), this);
    pbCancel->setObjectName(QStringLiteral("pbCancel"));
    buttons->addStretch();
    buttons->addWidget(pbOk);
    buttons->addWidget(pbCancel);
    layout->addLayout(buttons);

    // The slots are found by object name, so a renamed widget loses its slot without a compile
    // error. This also comes after the ranges: setRange(1, 10) moves spScale from 0 to 1, which
    // would otherwise start a recognition before a picture is set.
    QMetaObject::connectSlotsByName(this);
}

OcrAdjustForm::~OcrAdjustForm() = default;

void OcrAdjustForm::recognize()
{
    QImage processed;
    QString found;
    // On failure the last preview and text stay.
    if (!recognizePicture(picture, spScale->value(), spAvgR->value(), &processed, &found))
        return;
    preview->setPixmap(QPixmap::fromImage(processed));
    textBox->setPlainText(found);
}

void OcrAdjustForm::on_pbCancel_clicked()
{
    close();
}

void OcrAdjustForm::on_pbOk_clicked()
{
    // The field keeps the raw text; only the clipboard gets the cleaned one, and an empty box
    // leaves the clipboard alone.
    text = textBox->toPlainText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(
            cleanOcrText(text, cbRemoveSpaces->isChecked(), cbRemoveLineBreaks->isChecked()));
    close();
}

void OcrAdjustForm::on_spScale_valueChanged(int)
{
    recognize();
}

void OcrAdjustForm::on_spAvgR_valueChanged(int)
{
    recognize();
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
