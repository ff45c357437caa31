/*
 * Checks the configuration model without a GUI: default values, object structure, setters with and
 * without recording, list moves, enum texts, creation by type name and the factories. The tests
 * work on one shared ConfigUtil, whose current root, listener and transaction are global state.
 * That state is renewed through freshConfig() before each test function and each data row, so no
 * test may rely on what another one left. Changes are followed from a setter or factory to the
 * listener and to the operations of the current transaction. Two helpers find a property by its
 * key and turn its value into a QVariant, so that one table can cover the different property
 * types.
 */
#include <QtTest>

#include "configtestutil.h"

using namespace com::vorlen::pinwell::config;
using namespace com::vorlen::doc;
using configtest::freshConfig;

namespace {

// Scans the owner's list in order and returns the first property with that name, or null when
// there is none. The property still belongs to the owner, so it must not be deleted here.
NewDeProp *propertyNamed(NewDeOwner *e, const QString &key)
{
    for (NewDeProp *p : e->propertyList) {
        if (p->name() == key)
            return p;
    }
    return nullptr;
}

// The value of a property as the file would carry it (colours as "r,g,b,a").
QVariant valueOf(NewDeProp *p)
{
    // The property's class decides which get() is read, so the casts are tried one after another.
    // A property of a class not listed here ends as an invalid QVariant; a new kind needs its own
    // branch.
    if (auto *s = dynamic_cast<NewDeString *>(p))
        return s->get();
    if (auto *b = dynamic_cast<NewDeBoolean *>(p))
        return b->get();
    if (auto *i = dynamic_cast<NewDeInt *>(p))
        return i->get();
    if (auto *u = dynamic_cast<NewDeULong *>(p))
        return u->get();
    // An enum comes out as its number, not its text, which is why the rows for currentTool or
    // textMode expect 0.
    if (auto *e = dynamic_cast<NewDeEnumBase *>(p))
        return e->get();
    // The getter gives a pointer, so the components are spelled out to compare colours by value:
    // the default pen colour becomes "0,0,0,255".
    if (auto *c = dynamic_cast<NewDeColor *>(p))
        return QStringLiteral("%1,%2,%3,%4").arg(c->get()->red()).arg(c->get()->green()).arg(c->get()->blue()).arg(c->get()->alpha());
    return QVariant();
}

} // namespace

class TestConfigModel : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before every test function and every data row. It also drops listeners
    // that captured locals of the test before, which are gone by then.
    void init() { freshConfig(); }

    void propsDefaults_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QVariant>("value");
        // The key serves twice, as the row's tag and as the name to look up, so a failing row
        // names its property.
        auto row = [](const char *key, const char *type, bool saved, QVariant v) {
            QTest::newRow(key) << QString(key) << QString(type) << saved << v;
        };
        row("hostUpgrade", "String", false, QString());
        row("newVersion", "String", false, QString());
        row("lastOx", "int", false, 100);
        row("lastOy", "int", false, 100);
        row("lastFile", "String", true, QString());
        row("svgLibPath", "String", true, QString("."));
        row("modified", "boolean", false, false);
        // For enum properties the type is the enum's own name, while the value stays a number.
        row("currentTool", "DrawTool", false, 0);
        row("centerX", "int", false, 0);
        row("centerY", "int", false, 0);
        row("zoom", "int", false, 100);
        row("useDefaultStyle", "boolean", true, true);
        row("selectBackgroundGe", "boolean", true, false);
        row("shiftLinkShape", "boolean", true, true);
        row("showZOrder", "boolean", true, false);
        row("penColor", "Color", true, QString("0,0,0,255"));
        row("penWidth", "int", true, 2);
        row("fillColor", "Color", true, QString("100,100,100,255"));
        row("fill", "boolean", true, false);
        row("showConnectArrow", "boolean", true, false);
        row("showPropsToolBar", "boolean", true, true);
        row("backgroundDraw", "boolean", true, true);
        row("showNotConnected", "boolean", true, true);
        row("lastLog", "boolean", true, true);
        row("fps", "int", true, 10);
        row("pythonPath", "String", true, QString("/py/default"));
        row("textMode", "TextModeConfig", true, 0);
        row("shapeMLMode", "ShapeMLMode", true, 0);
        row("localPython", "boolean", true, false);
        row("pythonRender", "boolean", true, false);
        row("dblclkAction", "DblclkAction", true, 0);
        // The cast makes the QVariant hold an unsigned 64-bit zero; a bare 0 would be stored as an
        // int.
        row("version", "ulong", true, quint64(0));
        row("installationId", "String", true, QString());
        row("updateKey", "String", true, QString());
    }
    void propsDefaults()
    {
        QFETCH(QString, key);
        QFETCH(QString, type);
        QFETCH(bool, saved);
        QFETCH(QVariant, value);
        ConfigProps *props = ConfigUtil::currentConfig()->props();
        NewDeProp *p = propertyNamed(props, key);
        // A missing key ends the row here, before the null pointer is used below.
        QVERIFY(p);
        QCOMPARE(p->typeName(), type);
        QCOMPARE(p->isPersistent(), saved);
        QCOMPARE(valueOf(p), value);
        // QCOMPARE wants the same type on both sides, hence the cast to the base class.
        QCOMPARE(p->owner(), static_cast<NewDocumentElement *>(props));
    }

    void structureOfNewConfig()
    {
        // Built directly, so it is separate from the current root in ConfigUtil. It lives on the
        // heap because it is given up through removeOnce() at the end, not by leaving scope.
        auto *cp = new Config();
        Config &c = *cp;
        QCOMPARE(c.typeName(), QString("Config"));
        QCOMPARE(c.typeCode(), 4);
        QVERIFY(c.isAlive());
        // Both the number of boxes and their order are fixed here, since the keys are checked by
        // position.
        QCOMPARE(c.boxList.size(), 4);
        QCOMPARE(c.boxList.at(0)->key, QString("props"));
        QCOMPARE(c.boxList.at(1)->key, QString("recentFileList"));
        QCOMPARE(c.boxList.at(2)->key, QString("templateFileList"));
        QCOMPARE(c.boxList.at(3)->key, QString("options"));
        // The qualified call reads the base class's name, whatever name() a derived class may
        // have.
        QCOMPARE(c.props()->NewDocumentElement::name(), QString("props"));
        QCOMPARE(c.props()->owner(), static_cast<NewDocumentElement *>(&c));
        // This equals the number of rows in propsDefaults_data(), whose first and last keys are
        // also the ones checked next. A new property needs a row there and a higher count here.
        QCOMPARE(c.props()->propertyList.size(), 34);
        QCOMPARE(c.props()->propertyList.first()->name(), QString("hostUpgrade"));
        QCOMPARE(c.props()->propertyList.last()->name(), QString("updateKey"));
        QCOMPARE(c.options()->NewDocumentElement::name(), QString("options"));
        QVERIFY(c.options()->showLastClick());
        QVERIFY(c.options()->checkUpdate());
        QCOMPARE(c.recentFileList()->count(), 0);
        QCOMPARE(c.templateFileList()->count(), 0);
        cp->removeOnce();
    }

    // Elements made on their own have an empty name and no owner, unlike the props inside a
    // Config, which are named "props". The type codes checked here and the 4 of Config must stay
    // distinct.
    void classCodesAndNames()
    {
        ConfigProps props;
        QCOMPARE(props.NewDocumentElement::name(), QString());
        QVERIFY(!props.owner());
        QCOMPARE(props.typeCode(), 1);
        RecentFile recent;
        QCOMPARE(recent.typeName(), QString("RecentFile"));
        QCOMPARE(recent.typeCode(), 2);
        QCOMPARE(recent.name(), QString());
        ConfigOptions options;
        QCOMPARE(options.typeCode(), 3);
        TemplateFile tmpl;
        QCOMPARE(tmpl.typeCode(), 5);
        QCOMPARE(tmpl.propertyList.size(), 1);
        ConfigDocumentElement base;
        QCOMPARE(base.typeCode(), 0);
        QCOMPARE(base.typeName(), QString("ConfigDocumentElement"));
    }

    // setPenWidth() stores the value but neither calls the listener nor opens a transaction;
    // freshConfig() left none open, so the null check shows that.
    void plainSetterIsSilent()
    {
        int heard = 0;
        ConfigUtil::instance()->setListener([&](NewDocumentElement *, OperationType) { ++heard; });
        ConfigProps *props = ConfigUtil::currentConfig()->props();
        props->setPenWidth(7);
        QCOMPARE(props->penWidth(), 7);
        QCOMPARE(heard, 0);
        QVERIFY(!ConfigUtil::instance()->transaction);
    }

    // modifyX() reports a change only if the value differs and the property is saved. The three
    // steps below take an equal value, an unsaved property, and then a real change.
    void recordingSetter()
    {
        QList<QPair<NewDocumentElement *, OperationType>> heard;
        ConfigUtil *u = ConfigUtil::instance();
        u->setListener([&](NewDocumentElement *e, OperationType t) { heard.append({e, t}); });
        ConfigProps *props = ConfigUtil::currentConfig()->props();

        props->modifyPenWidth(2); // unchanged
        QCOMPARE(heard.size(), 0);
        // The transaction may be null or merely have nothing pending; the null test has to come
        // first.
        QVERIFY(!u->transaction || u->transaction->pending.type == OpNone);

        props->modifyZoom(150); // not saved: only set
        QCOMPARE(props->zoom(), 150);
        QCOMPARE(heard.size(), 0);
        QVERIFY(!u->transaction || u->transaction->pending.type == OpNone);

        // lastFile is saved and was empty, so this is the first call to reach the listener: one
        // notice, with the props as its element.
        props->modifyLastFile("/tmp/a.draft");
        QCOMPARE(props->lastFile(), QString("/tmp/a.draft"));
        QCOMPARE(heard.size(), 1);
        QCOMPARE(heard.first().first, static_cast<NewDocumentElement *>(props));
        QCOMPARE(heard.first().second, OpUpdate);
        QCOMPARE(u->transaction->pending.type, OpUpdate);
    }

    // The property keeps the very pointer it is given, so the colours are allocated with new and
    // not deleted here. Whether something changed is decided by the pointer, not by the colour's
    // components.
    void colourIsTakenOver()
    {
        int heard = 0;
        ConfigUtil::instance()->setListener([&](NewDocumentElement *, OperationType) { ++heard; });
        ConfigProps *props = ConfigUtil::currentConfig()->props();
        auto *c = new QColor(1, 2, 3, 4);
        props->setPenColor(c);
        QCOMPARE(props->penColor(), c);
        props->modifyPenColor(props->penColor());
        QCOMPARE(heard, 0);
        auto *d = new QColor(1, 2, 3, 4); // equal colour, other object: a change
        props->modifyPenColor(d);
        QCOMPARE(props->penColor(), d);
        QCOMPARE(heard, 1);
    }

    // Positions outside the list are pulled to its nearest end. From 0,1,2,3, moving entry 2 to -5
    // gives 2,0,1,3, and moving it to 99 gives 0,1,3,2. The count stays 4, as an entry is moved
    // and not added again.
    void moveInRecentFileListClamps()
    {
        Config *c = ConfigUtil::currentConfig();
        QList<RecentFile *> entries;
        for (int i = 0; i < 4; ++i) {
            auto *e = new RecentFile();
            e->setName(QString::number(i));
            c->appendToRecentFileList(e);
            entries.append(e);
        }
        c->moveInRecentFileList(entries.at(2), -5);
        QCOMPARE(c->recentFileList()->at(0), entries.at(2));
        c->moveInRecentFileList(entries.at(2), 99);
        QCOMPARE(c->recentFileList()->at(3), entries.at(2));
        QCOMPARE(c->recentFileList()->count(), 4);
        // The entries are owned by the list, not by the Config through which they were appended.
        QCOMPARE(entries.at(0)->owner(), static_cast<NewDocumentElement *>(c->recentFileList()));
        c->removeAllFromRecentFileList();
        QCOMPARE(c->recentFileList()->count(), 0);
    }

    void enumTexts_data()
    {
        QTest::addColumn<QString>("enumName");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("DrawTool 0") << "DrawTool" << 0 << "None";
        QTest::newRow("DrawTool 2") << "DrawTool" << 2 << "DrawLineSegment";
        QTest::newRow("DrawTool 5") << "DrawTool" << 5 << "DrawBezier";
        // DrawTool has no text for 6, so the result is empty instead of a neighbour's text.
        QTest::newRow("DrawTool 6") << "DrawTool" << 6 << "";
        QTest::newRow("TextModeConfig 1") << "TextModeConfig" << 1 << "OX_TEXT";
        QTest::newRow("ShapeMLMode 2") << "ShapeMLMode" << 2 << "SYMPY_EX";
        QTest::newRow("ShapeMLMode 3") << "ShapeMLMode" << 3 << "PYTHON";
        QTest::newRow("DblclkAction 1") << "DblclkAction" << 1 << "NEW_SHAPE";
        QTest::newRow("other enum") << "Alignment" << 0 << "";
    }
    void enumTexts()
    {
        QFETCH(QString, enumName);
        QFETCH(int, value);
        QFETCH(QString, text);
        // The template argument is DrawTool in every row; the enum's name passed as text selects
        // the table, and the property supplies only the number.
        NewDeEnum<DrawTool> p("k", enumName, nullptr, true, value);
        QCOMPARE(ConfigUtil::instance()->enumToString(enumName, &p), text);
    }

    // Text that does not match exactly, including its case, leaves the property's value as it was:
    // "sympy" keeps 0, "SYMPY" sets 1.
    void stringToEnumIsExact()
    {
        ConfigUtil *u = ConfigUtil::instance();
        NewDeEnum<ShapeMLMode> p("shapeMLMode", "ShapeMLMode", nullptr, true, 0);
        u->stringToEnum(&p, "ShapeMLMode", "sympy");
        QCOMPARE(p.get(), 0);
        u->stringToEnum(&p, "ShapeMLMode", "SYMPY");
        QCOMPARE(p.get(), 1);
        u->stringToEnum(&p, "DrawTool", "NEW_SHAPE");
        QCOMPARE(p.get(), 1);
    }

    // The answer depends on the class and the key together. The singular "recentFile" gives 5,
    // while the list's own key "recentFileList" gives 1.
    void propertyKinds()
    {
        ConfigUtil *u = ConfigUtil::instance();
        QCOMPARE(u->propertyKind("Config", "props"), 4);
        QCOMPARE(u->propertyKind("Config", "options"), 4);
        QCOMPARE(u->propertyKind("Config", "recentFile"), 5);
        QCOMPARE(u->propertyKind("Config", "templateFile"), 5);
        QCOMPARE(u->propertyKind("Config", "recentFileList"), 1);
        QCOMPARE(u->propertyKind("ConfigProps", "textMode"), 8);
        QCOMPARE(u->propertyKind("ConfigProps", "zoom"), 1);
        QCOMPARE(u->propertyKind("RecentFile", "name"), 1);
    }

    void createByTypeName_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QString>("made");
        QTest::newRow("props") << "ConfigProps" << "ConfigProps";
        QTest::newRow("recent") << "RecentFile" << "RecentFile";
        QTest::newRow("template") << "TemplateFile" << "TemplateFile";
        QTest::newRow("options") << "ConfigOptions" << "ConfigOptions";
        QTest::newRow("config") << "Config" << "Config";
        // An unknown type name yields a Config, not null, so callers cannot detect it by a null
        // check.
        QTest::newRow("unknown") << "Whatever" << "Config";
    }
    void createByTypeName()
    {
        QFETCH(QString, typeName);
        QFETCH(QString, made);
        NewDocumentElement *e = ConfigUtil::instance()->createByTypeName(typeName);
        QCOMPARE(e->typeName(), made);
        // The element comes unattached, with neither util nor owner, in contrast to those from the
        // createX() factories.
        QVERIFY(!e->util());
        QVERIFY(!e->owner());
        e->removeOnce();
    }

    void factoriesRecordCreation()
    {
        ConfigUtil *u = ConfigUtil::instance();
        Config *c = ConfigUtil::currentConfig();
        QVERIFY(!u->context->contains(c)); // a fresh root has no id yet
        RecentFile *first = u->createRecentFile();
        // The record is filled in order: the parent is numbered before the new element.
        QCOMPARE(first->oid(), c->oid() + 1);
        TemplateFile *tmpl = u->createTemplateFile(c);
        RecentFile *second = u->createRecentFile();
        QCOMPARE(c->recentFileList()->count(), 2);
        QCOMPARE(c->recentFileList()->at(1), second);
        QCOMPARE(c->templateFileList()->at(0), tmpl);
        QCOMPARE(first->util(), static_cast<NewDeUtil *>(u));
        // This is a copy of the list as it stands now; operations recorded later show only in a
        // new call, as further down.
        const auto ops = configtest::pendingOperations();
        QCOMPARE(ops.size(), 3);
        for (Operation *o : ops) {
            QCOMPARE(o->type, OpCreate);
            QCOMPARE(o->parentOid, u->context->idOf(c));
            // A new element had no earlier place, hence -1, and its old and new JSON are the same.
            QCOMPARE(o->oldIndex, -1);
            QCOMPARE(o->oldJson(), o->newJson());
        }
        QCOMPARE(ops.at(2)->oid, second->oid());
        // The index counts within the element's own list: the template file created in between
        // went to the other list, so the second recent file is at 1.
        QCOMPARE(ops.at(2)->newIndex, 1);
        QCOMPARE(ops.at(2)->newJson().toObject().value("type").toString(), QString("RecentFile"));

        ConfigProps *old = c->props();
        // A Config holds a single props element, so creating one replaces the current one. It has
        // no place in a list, and its operation therefore carries -1 as the new index.
        ConfigProps *props = u->createConfigProps();
        QVERIFY(props != old);
        QCOMPARE(c->props(), props);
        QCOMPARE(props->owner(), static_cast<NewDocumentElement *>(c));
        QCOMPARE(configtest::pendingOperations().last()->newIndex, -1);
        ConfigOptions *options = u->createConfigOptions();
        QCOMPARE(c->options(), options);
    }
};

QTEST_GUILESS_MAIN(TestConfigModel)
#include "tst_configmodel.moc"
