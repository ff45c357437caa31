// The document modules under test: registered once in start-up order with "config.json" in a
// temporary folder, every dialog answered by a script, and auto-save on a clock of the test's
// own whose delayed calls run when the test moves the clock past them.
#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <functional>

#include "support/delayedcalls.h"
#include "shell/events/docevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/events/menuevents.h"
#include "shell/flow/flow.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/docactions.h"
#include "docmodel/diagram/doctracking.h"
#include "docmodel/diagram/singledocutil.h"

namespace doctesting {

using namespace com::vorlen::pinwell;
using com::vorlen::pinwell::config::ConfigProps;
using com::vorlen::pinwell::config::ConfigUtil;
using com::vorlen::pinwell::doc::SingleDoc;
using com::vorlen::pinwell::doc::SingleDocUtil;

inline void registerDocumentModules()
{
    doc::registerInitRelationLayers();
    doc::registerDocDataChanged();
    doc::registerAutoSave();
    ui::registerNewDoc();
    ui::registerLoadDoc();
    ui::registerSaveDoc();
    ui::registerSaveAsDoc();
}

inline ConfigProps *props() { return ConfigUtil::currentConfig()->props(); }
inline SingleDoc *document() { return SingleDocUtil::currentDocument(); }

// The delayed calls of auto-save, due at a time of the test's clock.
struct FakeTimers : DelayedCalls {
    FakeTimers() : DelayedCalls(1000000) {}

    void install()
    {
        doc::AutoSaveCtx *ctx = doc::autoSaveCtx();
        ctx->now = [this] { return now; };
        ctx->postDelayed = [this](std::function<void()> f, int delay) { post(std::move(f), delay); };
        ctx->sliceGapMs = 0;
        // a file auto-save writes on another thread is waited for
        afterEach = [] { SingleDocUtil::instance()->finishBackgroundWrite(); };
    }
};

// Scripted answers for the modal boxes, taken in order; each request is logged.
struct Dialogs {
    QList<QVariant> answers;
    QList<DialogRequest> asked;
    // Runs while a box shows, before it is answered.
    std::function<void(const DialogRequest &)> showing;

    void install()
    {
        setDialogAnswerHook([this](const DialogRequest &r) {
            asked.append(r);
            if (showing)
                showing(r);
            if (r.kind == DialogRequest::Information)
                return QVariant();
            if (answers.isEmpty()) {
                qWarning("unexpected dialog: %s", qPrintable(r.text));
                return r.kind == DialogRequest::SaveDiscardCancel || r.kind == DialogRequest::OverwriteSaveAsCancel
                           ? QVariant(2)
                           : QVariant(QString());
            }
            return answers.takeFirst();
        });
    }
    QStringList texts() const
    {
        QStringList out;
        for (const DialogRequest &r : asked)
            out << r.text;
        return out;
    }
};

// Counts the announcements of the document state; a resident probe flow.
struct UpdateProbe {
    int modifiedTrue = 0;
    int modifiedFalse = 0;
    QList<bool> flags;
    com::vorlen::utils::GU *root;
    UpdateProbe()
    {
        root = com::vorlen::utils::makeWhile([] { return true; }, ui::OnUpdateCurrentDocument::create([this](MainWindow *, bool m) {
            flags << m;
            (m ? modifiedTrue : modifiedFalse)++;
        }));
        root->start();
    }
    ~UpdateProbe()
    {
        root->detachAll();
        com::vorlen::utils::deleteFlow(root);
    }
    void clear()
    {
        modifiedTrue = modifiedFalse = 0;
        flags.clear();
    }
};

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace doctesting
