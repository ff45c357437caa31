// The main window as the whole program builds it: its tool windows and panels, the
// configuration, the current document and the cursor behind the window's own controls.
#pragma once

#include "shell/ui/mainwindow.h"

class MainWindowAssembly : public MainWindowParts {
public:
    // The one assembly; main installs it before it builds the window.
    static MainWindowAssembly *instance();

    void createOutline(MainWindow *w) override;
    void createUpgradeWin(MainWindow *w) override;
    void createPanels(MainWindow *w) override;
    void bindPanels(MainWindow *w) override;
    void createToolWindows(MainWindow *w) override;
    void checkUpdateAtStart(MainWindow *w) override;

    void showAbout(MainWindow *w) override;
    void showLayerSelect(MainWindow *w) override;
    void closeLayerSelect(MainWindow *w) override;
    void rebuildLayerSelect(MainWindow *w) override;
    void showOutline(MainWindow *w) override;
    void showCalculator(MainWindow *w) override;
    void showShapeLibrary(MainWindow *w) override;
    void selectBackgroundShapes(MainWindow *w) override;
    void onLayerSelected(MainWindow *w, com::vorlen::doc::NewDocumentElement *layer) override;
    QString schemaName() override;
    void showPropertiesWindow(MainWindow *w, bool activate) override;
    void showConfigWindow(MainWindow *w) override;
    void checkMathLibraries(MainWindow *w) override;
    void checkTorchLibraries(MainWindow *w) override;
    void showUpgrade(MainWindow *w) override;
    void editHyperlink(MainWindow *w) override;

    bool documentModified() override;
    void setCurrentTool(int tool) override;
    void applyToolCursor(MainWindow *w) override;
    void requestFullRedraw() override;
    bool showPropsToolBar() override;
};
