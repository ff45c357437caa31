// The application window. For now it is the empty canvas that runs deferred calls, with the few
// operations the document modules call on it.
#pragma once

#include <QColor>
#include <QMainWindow>
#include <QMap>
#include <functional>

// The windows that show the configuration's and the document's properties, and the outline.
// They belong to subsystems above the shell, which attach a rebuild call for each when they
// build it; until then a rebuild reaches nothing.
enum class RebuildTarget {
    ConfigWindow,        // advanced settings
    ConfigToolPanel,     // drawing pen
    ConfigPropPanel,     // configuration tool bar
    PropertiesToolPanel, // element tool bar
    PropertiesWindow,    // property viewer
    Outline,             // the outline tree
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Shows the colour on the link-colour button; the text has no effect.
    virtual void setLinkColorButton(const QString &text, QColor *colour);
    QColor linkColorButtonColour() const { return linkColour_; }

    void setRebuildCall(RebuildTarget target, std::function<void()> call);
    // Rebuilds the window from what it is bound to.
    void rebuild(RebuildTarget target);

protected:
    void customEvent(QEvent *event) override;

private:
    QColor linkColour_;
    QMap<RebuildTarget, std::function<void()>> rebuildCalls_;
};

// Has the whole canvas painted again.
void updateCanvas(QWidget *window);
