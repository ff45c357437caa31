#include "docmodel/diagram/docsaving.h"

#include "docmodel/diagram/doctracking.h"
#include "docmodel/diagram/singledocutil.h"

#include <QFileInfo>
#include <QPointer>

#include <climits>
#include <deque>
#include <memory>

namespace com { namespace vorlen { namespace pinwell { namespace doc {

using ::com::vorlen::doc::IndentedTextSlices;

namespace {

// A save in line, or an action waiting for the saves before it.
struct Job {
    DocumentSave save;
    // set for an action
    std::function<void()> action;
    QString actionKind;
    // the document it is about; another one in its place ends it
    QPointer<SingleDoc> root;
    enum Phase { Waiting, Text, File } phase = Waiting;
    // the util's changeSerial when the text was begun
    quint64 serial = 0;
    std::unique_ptr<IndentedTextSlices> slices;
};
using JobPtr = std::shared_ptr<Job>;

// The first is under way (or, while Waiting, about to start); the others wait their turn.
std::deque<JobPtr> &line()
{
    static std::deque<JobPtr> jobs;
    return jobs;
}

bool isFirst(const JobPtr &job) { return !line().empty() && line().front() == job; }

void startNext();

void beginText(const JobPtr &job)
{
    SingleDocUtil *util = SingleDocUtil::instance();
    job->phase = Job::Text;
    job->serial = util->changeSerial;
    job->slices = std::make_unique<IndentedTextSlices>(util, job->root.data(), util->context, util->versionMembers());
    // About the size of the file it replaces, or of the one last read or written: a large text
    // then grows in place.
    const qint64 expected = qMax(QFileInfo(job->save.path).size(), util->fileStamp().size);
    job->slices->reserveText(expected + expected / 16);
}

void leaveLine(const JobPtr &job)
{
    if (isFirst(job))
        line().pop_front();
}

void giveUp(JobPtr job)
{
    leaveLine(job);
    if (job->save.givenUp)
        job->save.givenUp();
    startNext();
}

void fileWritten(JobPtr job, WriteOutcome outcome)
{
    if (!isFirst(job))
        return;
    const bool unchanged =
        job->root == SingleDocUtil::currentDocument() && SingleDocUtil::instance()->changeSerial == job->serial;
    leaveLine(job);
    // What the save sets (the file's name, the title) is in place before the next one begins.
    if (job->save.done)
        job->save.done(outcome, unchanged);
    startNext();
}

void writeFile(const JobPtr &job, const QByteArray &bytes)
{
    job->phase = Job::File;
    job->slices.reset();
    SingleDocUtil::instance()->writeFileInBackground(
        job->save.path, bytes, [job](WriteOutcome outcome) { fileWritten(job, outcome); },
        job->save.keepChangedFile);
}

// Writes on at the text of the first save: one slice, or all the rest when `whole`.
void stepText(JobPtr job, bool whole)
{
    if (!isFirst(job) || job->phase != Job::Text)
        return;
    SingleDocUtil *util = SingleDocUtil::instance();
    if (job->root != SingleDocUtil::currentDocument()) {
        giveUp(job);
        return;
    }
    if (util->changeSerial != job->serial) {
        if (!job->save.restartOnChange) {
            giveUp(job);
            return;
        }
        // what is saved is the document as it is now
        beginText(job);
    }
    AutoSaveCtx *ctx = autoSaveCtx();
    for (;;) {
        switch (job->slices->step(whole ? INT_MAX : ctx->sliceMs)) {
        case IndentedTextSlices::More:
            if (whole)
                continue;
            ctx->postDelayed([job] { stepText(job, false); }, ctx->sliceGapMs);
            return;
        case IndentedTextSlices::Done:
            writeFile(job, job->slices->takeText());
            return;
        case IndentedTextSlices::Failed: {
            // only the tree writer can write it: the whole text at once
            QByteArray bytes;
            if (util->rootFileText(job->root.data(), &bytes))
                writeFile(job, bytes);
            else
                fileWritten(job, WriteOutcome::Failed);
            return;
        }
        }
    }
}

void startFirst(JobPtr job)
{
    if (job->action) {
        leaveLine(job);
        if (job->root == SingleDocUtil::currentDocument())
            job->action();
        startNext();
        return;
    }
    if (job->root != SingleDocUtil::currentDocument()) {
        giveUp(job);
        return;
    }
    beginText(job);
    stepText(job, false);
}

void startNext()
{
    if (!line().empty() && line().front()->phase == Job::Waiting)
        startFirst(line().front());
}

} // namespace

void startDocumentSave(DocumentSave save)
{
    auto job = std::make_shared<Job>();
    job->save = std::move(save);
    job->root = SingleDocUtil::currentDocument();
    line().push_back(job);
    startNext();
}

void afterDocumentSaves(const QString &kind, std::function<void()> action)
{
    for (const JobPtr &job : line()) {
        if (job->action && job->phase == Job::Waiting && job->actionKind == kind)
            return;
    }
    auto job = std::make_shared<Job>();
    job->action = std::move(action);
    job->actionKind = kind;
    job->root = SingleDocUtil::currentDocument();
    line().push_back(job);
    startNext();
}

bool documentSaveUnderWay() { return !line().empty(); }

void giveUpAutoSaveText()
{
    if (line().empty())
        return;
    const JobPtr job = line().front();
    if (!job->action && job->save.automatic && job->phase == Job::Text)
        giveUp(job);
}

void finishDocumentSaves()
{
    SingleDocUtil *util = SingleDocUtil::instance();
    while (!line().empty()) {
        const JobPtr job = line().front();
        switch (job->phase) {
        case Job::Waiting:
            startFirst(job);
            break;
        case Job::Text:
            stepText(job, true);
            break;
        case Job::File:
            if (util->backgroundWriteUnderWay()) {
                util->finishBackgroundWrite();
            } else {
                // its outcome was dropped (the application is quitting): nothing more to wait for
                giveUp(job);
            }
            break;
        }
    }
}

}}}} // namespace com::vorlen::pinwell::doc
