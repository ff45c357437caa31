// The start-up in one process: registration, the application start, the first-start question,
// the window as the program assembles it, the first document and its title, the drawing-tool
// combo and closing with unsaved changes.
#include "shell/events/docevents.h"
#include "shell/events/interactionevents.h"
#include "shell/events/mainwinevents.h"
#include "app/main/mainwindowassembly.h"
#include "app/main/registration.h"
#include "app/main/startupmodules.h"
#include "shell/ui/customtoolbar.h"
#include "shell/ui/helpers.h"
#include "storedconfig.h"
#include "compute/editors/sympyeditor.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/diagram.h"
#include "docmodel/diagram/singledocutil.h"
#include "panels/hostwindows.h"
#include "tools/outline/classifytreeeditor.h"
#include "tools/update/upgradewin.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace com::vorlen::pinwell;
using config::ConfigUtil;
using doc::SingleDocUtil;

namespace {

config::ConfigProps *props() { return ConfigUtil::currentConfig()->props(); }

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString configPath;
    std::unique_ptr<MainWindow> window;
    QStringList questions;
    QVariant nextAnswer;
    int selectedDocumentHeard = 0;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        configPath = dir.filePath("config.json");
        ConfigUtil::setFilePath(configPath);
        setDialogAnswerHook([this](const DialogRequest &r) {
            questions << r.text;
            return nextAnswer;
        });
    }
    void cleanupTestCase()
    {
        setMainWindow(nullptr);
        window.reset();
        MainWindow::setParts(nullptr);
        setDialogAnswerHook(nullptr);
    }

    // Steps of main up to the window's creation, in main's order; the rest of the cases run on
    // the window this makes.
    void startsInOrder()
    {
        registerModules();
        // Registration builds nothing.
        QVERIFY(!appInitModule);
        QVERIFY(!ui::mainWinRunModule);
        QVERIFY(!ui::mainWinInitModule);

        AppStart::fire();
        QVERIFY(appInitModule);
        // The missing file was written with a version of 0.
        QVERIFY(QFile::exists(configPath));
        QCOMPARE(storedValue(configPath, "props", "version").toDouble(), 0.0);

        // "否": the default of the setting is to look, so the answer shows where it was saved.
        nextAnswer = false;
        firstStartOfBuild();
        QCOMPARE(questions, QStringList{"启动时，是否检测最新版本？"});
        QCOMPARE(props()->version(), quint64(buildStamp()));
        // The version is saved before the answer; the answer waits for the next save.
        QCOMPARE(storedValue(configPath, "props", "version").toDouble(), double(buildStamp()));
        QCOMPARE(storedValue(configPath, "options", "checkUpdate").toBool(), true);
        QVERIFY(!ConfigUtil::currentConfig()->options()->checkUpdate());

        auto *listener = ui::basic::OnSelectedDocument::create([this](MainWindow *) { ++selectedDocumentHeard; });
        listener->setActive(true);

        MainWindow::setParts(MainWindowAssembly::instance());
        window.reset(new MainWindow);
        setMainWindow(window.get());
        ui::OnMainWinCreate::fire(window.get());
        delete listener;

        // AppInit ended with the window's creation; MainWinRun stays, MainWinInit is gone.
        QVERIFY(!appInitModule);
        QVERIFY(ui::mainWinRunModule);
        QVERIFY(!ui::mainWinInitModule);
        QVERIFY(!ui::assistWindowsInitModule);
        QCOMPARE(selectedDocumentHeard, 1);
        // Without arguments a new document, reported as modified.
        QCOMPARE(window->windowTitle(), QString("未命名*"));
        // The first document's initialisation saved the answer.
        QCOMPARE(storedValue(configPath, "options", "checkUpdate").toBool(), false);
    }

    void secondStartAsksNothing_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::newRow("same build") << qint64(0);
        QTest::newRow("newer build wrote it") << qint64(1000);
    }
    void secondStartAsksNothing()
    {
        QFETCH(qint64, offset);
        const quint64 stored = quint64(buildStamp()) + quint64(offset);
        props()->setVersion(stored);
        questions.clear();
        firstStartOfBuild();
        QCOMPARE(questions, QStringList());
        QCOMPARE(props()->version(), stored);
        props()->setVersion(buildStamp());
    }

    void windowParts()
    {
        QVERIFY(window->propertiesWindow());
        QVERIFY(window->configWindow());
        QVERIFY(window->layerSelectWindow());
        QVERIFY(window->classifyTreeEditor());
        QVERIFY(window->upgradeWin());
        QCOMPARE(window->propertiesWindow()->windowTitle(), QString("属性查看器"));
        QCOMPARE(window->configWindow()->windowTitle(), QString("高级设置"));
        QCOMPARE(window->layerSelectWindow()->windowTitle(), QString("连线类别选择"));
        QCOMPARE(window->classifyTreeEditor()->windowTitle(), QString("分类大纲"));
        QCOMPARE(window->upgradeWin()->windowTitle(), QString("软件更新"));
        for (QWidget *tool : std::initializer_list<QWidget *>{window->propertiesWindow(), window->configWindow(),
                                                              window->layerSelectWindow(), window->upgradeWin(),
                                                              window->classifyTreeEditor()}) {
            // a tool window that is a plain child would lie over the canvas and take its mouse events
            QCOMPARE(tool->parentWidget(), window.get());
            QVERIFY(tool->isWindow());
            QVERIFY(tool->isHidden());
        }
        QCOMPARE(window->configToolPanel()->parentWidget(), window->toolBar());
        QCOMPARE(window->propertiesToolPanel()->parentWidget(), window->propsToolBar());
        QCOMPARE(window->configToolPanel()->height(), 30);
    }

    void title_data()
    {
        QTest::addColumn<QString>("lastFile");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("typing");
        QTest::addColumn<QString>("title");
        QTest::newRow("new, modified") << "" << true << false << "未命名*";
        QTest::newRow("new, saved") << "" << false << false << "未命名";
        QTest::newRow("file in folders, modified") << "/home/me/notes/plan.draft" << true << false << "plan.draft*";
        QTest::newRow("file in folders") << "/home/me/notes/plan.draft" << false << false << "plan.draft";
        // typing held for the document outside it (the markup editor's) is an unsaved change
        QTest::newRow("file, typing held") << "/home/me/notes/plan.draft" << false << true << "plan.draft*";
    }
    void title()
    {
        QFETCH(QString, lastFile);
        QFETCH(bool, modified);
        QFETCH(bool, typing);
        QFETCH(QString, title);
        const QString kept = props()->lastFile();
        props()->setLastFile(lastFile);
        setHeldTyping([typing] { return typing; }, nullptr);
        // MainWinRun listens for the whole run.
        ui::OnUpdateCurrentDocument::fire(window.get(), modified);
        setHeldTyping(nullptr, nullptr);
        props()->setLastFile(kept);
        QCOMPARE(window->windowTitle(), title);
    }

    void toolCombo()
    {
        QComboBox *combo = window->toolCombo();
        for (int i : {1, 2, 3, 4, 5, 0}) {
            combo->setCurrentIndex(i);
            QCOMPARE(props()->currentTool(), i);
        }
    }

    // The tool bar's "计算器" opens the calculator, a tool window of the main window.
    void calculatorButton()
    {
        QPushButton *button = nullptr;
        for (QPushButton *b : window->findChildren<QPushButton *>()) {
            if (b->toolTip() == QString("计算器"))
                button = b;
        }
        QVERIFY(button);
        button->click();
        SympyEditor *calculator = ui::crud::SympyEditorUtil::instance()->editor();
        QVERIFY(calculator->isVisible());
        QCOMPARE(calculator->windowTitle(), QString("扩展Sympy计算器"));
        QCOMPARE(calculator->parentWidget(), window.get());
        calculator->hide();
    }

    // Qt's own texts speak Chinese: the "OK" of an information box, the save dialog's buttons
    // and labels.
    void qtTextsInChinese()
    {
        QVERIFY(installQtTranslation());
        QVERIFY(installQtTranslation()); // once is enough
        QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("读取文件失败！"), QMessageBox::Ok);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
        QFileDialog dialog(nullptr, QStringLiteral("选择保存的文件"), dir.path(), QStringLiteral("草图 (*.draft)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QStringList texts;
        for (const QAbstractButton *b : dialog.findChildren<QDialogButtonBox *>().value(0)->buttons())
            texts << b->text();
        for (const QLabel *l : dialog.findChildren<QLabel *>())
            texts << l->text();
        const QString all = texts.join('|');
        QVERIFY2(all.contains(QStringLiteral("保存")) && all.contains(QStringLiteral("取消")), qPrintable(all));
        QVERIFY2(!all.contains("Save") && !all.contains("Cancel") && !all.contains("File name"), qPrintable(all));
    }

    // New document: nothing changed since, so closing asks nothing.
    void closingUnmodified()
    {
        QVERIFY(!props()->modified());
        questions.clear();
        QCloseEvent e;
        QApplication::sendEvent(window.get(), &e);
        QVERIFY(e.isAccepted());
        QCOMPARE(questions, QStringList());
    }

    // "保存" of a never-saved document asks for a file; cancelling that keeps the window open.
    void closingSaveCancelled()
    {
        doc::SingleDocProps *docProps = SingleDocUtil::currentDocument()->props();
        docProps->modifySelectedLayer(docProps->selectedLayer() + 1);
        SingleDocUtil::instance()->commit();
        QVERIFY(props()->modified());
        QCOMPARE(window->windowTitle(), QString("未命名*"));
        questions.clear();
        QList<DialogRequest::Kind> kinds;
        setDialogAnswerHook([&](const DialogRequest &r) {
            questions << r.text;
            kinds << r.kind;
            return r.kind == DialogRequest::SaveDiscardCancel ? QVariant(0) : QVariant(QString());
        });
        QCloseEvent e;
        QApplication::sendEvent(window.get(), &e);
        QVERIFY(!e.isAccepted());
        QCOMPARE(questions.value(0), QString("数据未保存，是否放弃？"));
        QCOMPARE(kinds, (QList<DialogRequest::Kind>{DialogRequest::SaveDiscardCancel, DialogRequest::SaveFile}));
        QVERIFY(props()->modified());
    }

    // "保存" with a chosen file saves and closes.
    void closingSaved()
    {
        const QString path = dir.filePath("plan.draft");
        setDialogAnswerHook([&](const DialogRequest &r) {
            return r.kind == DialogRequest::SaveDiscardCancel ? QVariant(0) : QVariant(path);
        });
        QCloseEvent e;
        QApplication::sendEvent(window.get(), &e);
        QVERIFY(e.isAccepted());
        QVERIFY(QFile::exists(path));
        QVERIFY(!props()->modified());
        QCOMPARE(window->windowTitle(), QString("plan.draft"));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
