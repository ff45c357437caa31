// Answers Pinwell's questions for a test of something that saves: each question is recorded as
// "file|caption|folder|filter" (the file choosers) or "<kind>|text" (the others); a file chooser
// gets `path` (empty: cancelled), every other question nothing.
#pragma once

#include "shell/ui/helpers.h"

#include <QStringList>
#include <QVariant>

struct SaveQuestions {
    QStringList asked;
    QString path;

    SaveQuestions()
    {
        setDialogAnswerHook([this](const DialogRequest &r) -> QVariant {
            if (r.kind == DialogRequest::SaveFile || r.kind == DialogRequest::OpenFile) {
                asked << QStringLiteral("file|%1|%2|%3").arg(r.text, r.value, r.filter);
                return path;
            }
            asked << QStringLiteral("%1|%2").arg(int(r.kind)).arg(r.text);
            return QVariant();
        });
    }
    ~SaveQuestions() { setDialogAnswerHook(nullptr); }
    SaveQuestions(const SaveQuestions &) = delete;
    SaveQuestions &operator=(const SaveQuestions &) = delete;

    void clear()
    {
        asked.clear();
        path.clear();
    }
    // The message of a failed save, as recorded.
    static QString saveFailed() { return QStringLiteral("%1|保存失败！").arg(int(DialogRequest::Information)); }
};
