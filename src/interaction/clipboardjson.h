// The JSON form in which the selection travels: the clipboard's "pinwell-objs" data and the
// duplicating drag. The writer puts the selected note and shape placements, the links between
// them and what they show into one {"jolist": [...]} document; the reader takes such a document
// apart from the current document, as data that any program may have put on the clipboard, and
// attaches what it read only when it is whole.
#pragma once

#include "docmodel/diagram/diagram.h"
#include "docmodel/framework/serializecontext.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVector>
#include <memory>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

// The clipboard format of our own elements.
extern const QString clipboardMimeType;

// Whether the copy writes the element: selected placements, the contents of a selected
// placement, links and link placements between two selected placements, annotations by a
// selected placement, and anything else.
bool isCopyable(::com::vorlen::serialize::DocumentElement *e);

// The selection in the JSON form: the selected note and shape placements in selection order,
// the link placements whose two ends are selected, then the holders met but not written (the
// document root). With `plainText` the selected notes' texts and shapes' notations joined by
// CR LF.
QJsonObject selectionToJson(QString *plainText = nullptr);

// Line breaks of any kind become CR LF.
QString crlfLineBreaks(QString text);

// What one JSON document held, read apart from the current document. Nothing of it belongs to
// the document until attach(); what is not attached is freed with it.
class PastedElements {
public:
    PastedElements();
    ~PastedElements();
    PastedElements(const PastedElements &) = delete;
    PastedElements &operator=(const PastedElements &) = delete;

    // The note and shape placements of the document's top-level entries, in entry order.
    QVector<doc::GeNode *> placements;

    // Appends what was read to the current document, recorded in the open transaction (each
    // element's creation and its references); references to elements that were not read are gone.
    void attach();
    // After attach(), in the order of the JSON's ids: every pasted note that no placement shows
    // as markup gets CR LF line breaks, every note and shape placement is moved by (dx, dy),
    // marked ungrouped and selected; every placement goes on top of the paint order. All recorded.
    void place(qint64 dx, qint64 dy);
    // Everything read, in the order of the ids the JSON gave them.
    QVector<doc::SingleDocDocumentElement *> elementsInIdOrder() const;

    ::com::vorlen::serialize::SerializeContext context;

private:
    bool m_attached = false;
};

// Reads a "jolist" document. Null (nothing created, nothing recorded) when it holds anything our
// copy does not write: an element of another class, an entry that does not read, or a content,
// link end or annotation node that is not among the elements read. A document without entries
// gives an empty set.
std::unique_ptr<PastedElements> readPastedElements(const QJsonObject &document);

}}}}} // namespace com::vorlen::pinwell::ui::basic
