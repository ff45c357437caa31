// A form for tuning the recognition of one whole picture by hand: a whole scale factor and the
// side of the smoothing box; "确定" puts the text, cleaned as the check boxes say, onto the
// clipboard. The program itself does not open it.
#pragma once

#include <QImage>
#include <QWidget>

QT_BEGIN_NAMESPACE
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

class OcrAdjustForm : public QWidget {
    Q_OBJECT
public:
    explicit OcrAdjustForm(QWidget *parent = nullptr);
    ~OcrAdjustForm() override;

    // Recognises the form's picture with the form's settings into the preview and the text box.
    void recognize();

    QImage picture;
    // The text box's text as "确定" took it.
    QString text;

    QLabel *preview = nullptr;
    QPlainTextEdit *textBox = nullptr;
    QSpinBox *spScale = nullptr;
    QSpinBox *spAvgR = nullptr;
    QCheckBox *cbRemoveSpaces = nullptr;
    QCheckBox *cbRemoveLineBreaks = nullptr;
    QPushButton *pbOk = nullptr;
    QPushButton *pbCancel = nullptr;

private slots:
    void on_pbCancel_clicked();
    void on_pbOk_clicked();
    void on_spScale_valueChanged(int value);
    void on_spAvgR_valueChanged(int value);
};

}}}}} // namespace com::vorlen::pinwell::ui::basic
