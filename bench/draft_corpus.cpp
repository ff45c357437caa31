// Writes the starting documents of the document fuzz target:
//   draft_corpus <folder>        (fuzz/corpus/draft)
// Each document is saved into a temporary folder and only its file is copied into <folder>,
// so the backup copies a save makes never land beside the corpus.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>

#include "draftgen.h"

namespace {

using namespace com::vorlen::pinwell::doc;

// The larger document also holds the styles, enumerations and references the grid leaves at their
// defaults.
void vary(SingleDoc *root)
{
    SingleDocProps *props = root->props();
    props->setFontName(QStringLiteral("Noto Sans CJK SC"));
    props->setAlignment(int(Alignment::AlignCenter));
    props->setOutline(int(NoteOutline::RoundRect));
    props->setMindLinkMode(int(MindLinkMode::Tangent));
    props->setLowerArrangement(int(MindArrangement::HorzToVert));
    NoteRef *placed = root->noteRefList()->at(1);
    placed->setFontSize(22);
    placed->setIndent(2);
    placed->setConnector(true);
    placed->setTextColor(new QColor(200, 10, 10, 255));
    ShapeRef *shape = root->shapeRefList()->at(0);
    shape->setRenderMode(int(RenderMode::AsciiMath));
    shape->setShapeMLMode(int(ShapeRefMLMode::SYMPY_EX));
    shape->setAsBackground(true);
    Container *box = root->noteRefList()->at(0)->incContainerList()->at(0);
    shape->setContainer(box);
    box->setNode(shape);
    root->noteList()->at(2)->setHyperlink(QStringLiteral("https://example.invalid/a"));
    root->noteList()->at(2)->appendToLowerNodeList(root->noteList()->at(3));
    root->noteList()->at(3)->appendToUpperNodeList(root->noteList()->at(2));
    root->noteRefList()->at(2)->appendToLowerNodeList(root->noteRefList()->at(3));
    root->noteRefList()->at(3)->appendToUpperNodeList(root->noteRefList()->at(2));
    root->linkRefList()->at(1)->setOffset(-12);
    root->linkRefList()->at(0)->annotationList()->at(0)->setAnnotationRatio(0.3);
    // The reference setters record; these documents are no step of anybody's history.
    SingleDocUtil::instance()->discardTransaction();
}

bool copyInto(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(to);
    const QByteArray bytes = in.readAll();
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir target(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir work;
    if (!target.exists() || !work.isValid()) {
        std::fprintf(stderr, "no folder %s, or no temporary folder\n", argv[1]);
        return 1;
    }
    struct Starter {
        const char *name;
        draftgen::Counts counts;
        bool varied;
    };
    const Starter starters[] = {{"empty", {0, 0, 0, 0}, false},
                          {"one-note", {1, 0, 0, 0}, false},
                          {"notes-and-links", {3, 1, 3, 1}, false},
                          {"mixed", {12, 3, 8, 2}, true}};
    SingleDocUtil *util = SingleDocUtil::instance();
    for (const Starter &starter : starters) {
        SingleDoc *root = draftgen::generate(starter.counts);
        if (starter.varied)
            vary(root);
        const QString file = QString::fromLatin1(starter.name) + QStringLiteral(".draft");
        if (!util->save(work.filePath(file)) || !copyInto(work.filePath(file), target.filePath(file))) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
