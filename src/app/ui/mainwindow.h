// The application window. For now it is the empty canvas that runs deferred calls.
#pragma once

#include <QMainWindow>

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

protected:
    void customEvent(QEvent *event) override;
};
