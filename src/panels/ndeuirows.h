// The leaves of a property-editor tree: one row per edited property, a label and one editor.
// A row loads its value from the first edited element that has its property while the window
// is built, and writes every change the user makes into that property of every edited element
// that has it, through the property's recorded setter, then notifies the window once.
#pragma once

#include "panels/ndeuielement.h"

#include <QColor>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace com { namespace vorlen { namespace ui {

// What every row kind shares: the label widget, the label-and-editor geometry and the way a
// change reaches the edited elements.
class NdeuiRow : public NdeuiElement {
    Q_OBJECT
public:
    NdeuiRow();
    // Deletes the label widget, which the row owns.
    ~NdeuiRow() override;

    // Created with the row; every kind has one, the push button keeps it hidden.
    QPointer<QLabel> labelWidget;

    void layout() override;
    void moveTo(int x, int y) override;
    void setWidgetVisible(bool visible) override;

protected:
    // Puts `label` where the kind shows it (the label widget, or the check box itself).
    virtual void placeLabel();
    // Shows the value of the bound property; called only when the row is bound.
    virtual void loadBound() {}
    bool labelVisible() const { return labelPlacement == 2 || labelPlacement == 3; }
    // An edit: unless the row is being built, `write` runs for every bound property, then the
    // window hears of it once.
    void writeChange(const std::function<void(NewDocumentElement *bound)> &write);
    void notifyWindow();
    // Hands the owner of every bound property to the window's select callback (action code 2).
    void selectOwners();
    // Closes the host window (action code 3).
    void closeHost();
};

// An enumeration as a list of item texts; the index is the enumerator's value.
class NdeuiComboBox : public NdeuiRow {
    Q_OBJECT
public:
    QStringList items;

    void createWidget() override;
    // Both without effect here; enumeration rows override them.
    virtual void loadValue() {}
    virtual void storeValue() {}
    // Must be called before the row is built.
    virtual void addItem(const QString &text);

    QComboBox *comboBox() const;

public slots:
    void on_comboBox_currentIndexChanged(int index);

protected:
    void loadBound() override { loadValue(); }
};

// A combo box over an enumeration property: a value outside 0..n-1 shows no item, and storing
// with no item keeps the value the property holds.
class NdeuiEnumComboBox : public NdeuiComboBox {
    Q_OBJECT
public:
    void loadValue() override;
    void storeValue() override;
};

class NdeuiLineEdit : public NdeuiRow {
    Q_OBJECT
public:
    void createWidget() override;
    virtual QString valueText();
    QLineEdit *lineEdit() const;

public slots:
    void on_lineEdit_textChanged(const QString &text);

protected:
    void loadBound() override;
};

class NdeuiSpinBox : public NdeuiRow {
    Q_OBJECT
public:
    void createWidget() override;
    virtual void setRange(int minimum, int maximum);
    virtual int value();
    QSpinBox *spinBox() const;

public slots:
    void on_spinBox_valueChanged(int value);

protected:
    void loadBound() override;
};

class NdeuiCheckBox : public NdeuiRow {
    Q_OBJECT
public:
    void createWidget() override;
    virtual bool value();
    QCheckBox *checkBox() const;

public slots:
    void on_checkBox_stateChanged();

protected:
    void placeLabel() override;
    void loadBound() override;
};

// Shows a string value as plain text; edits nothing.
class NdeuiLabel : public NdeuiRow {
    Q_OBJECT
public:
    void createWidget() override;
    virtual QString valueText();
    QLabel *valueLabel() const;

protected:
    void loadBound() override;
};

// Shows a string value as its text; runs its action codes when clicked. Its label never shows.
class NdeuiPushButton : public NdeuiRow {
    Q_OBJECT
public:
    void createWidget() override;
    void layout() override;
    void moveTo(int x, int y) override;
    void setWidgetVisible(bool visible) override;
    // Hands the owner of every bound property to the window's select callback, then notifies.
    virtual void selectOwner();
    virtual QString valueText();
    QPushButton *pushButton() const;

public slots:
    void on_pushButton_clicked();
};

class NdeuiFontComboBox : public NdeuiRow {
    Q_OBJECT
public:
    void createWidget() override;
    virtual QString valueText();
    QFontComboBox *fontComboBox() const;

public slots:
    void on_fontComboBox_currentTextChanged(const QString &text);

protected:
    void loadBound() override;

private:
    // The family shown as loaded or last written.
    QString m_written;
};

// A flat button filled with the colour; code 1 opens the colour dialog.
class NdeuiColorPushButton : public NdeuiRow {
    Q_OBJECT
public:
    NdeuiColorPushButton();
    ~NdeuiColorPushButton() override;

    void createWidget() override;
    // Asks for a colour starting from the current one and writes it into every bound property.
    virtual void chooseColor();
    // Hands the owner of every bound property to the window's select callback.
    virtual void selectOwner();
    virtual QColor *color();
    // Replaces the current colour with a copy of `colour`.
    virtual void setColor(const QColor &colour);
    QPushButton *pushButton() const;

    // White until a value is loaded or chosen; owned.
    QColor *currentColor;

public slots:
    void on_colorPushButton_clicked();

protected:
    void loadBound() override;

private:
    void paintButton(const QColor &colour);
};

}}} // namespace com::vorlen::ui
