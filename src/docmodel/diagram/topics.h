// The outline: folders whose entries point at topics or other folders, and topics that show a
// placement at an offset and a zoom. The root owns every topic and folder; the tree is made of
// the folders' entries.
#pragma once

#include "docmodel/diagram/singledocelement.h"

namespace com { namespace vorlen { namespace pinwell { namespace doc {

class Topic : public AbstractTopic {
public:
    Topic();
    QString typeName() const override { return QStringLiteral("Topic"); }
    int typeCode() const override { return TypeTopic; }

    PW_DOC_PROPERTY(QString, topicName, TopicName, override)
    // Offset of the shown point from the centre of the placement's box.
    PW_DOC_PROPERTY(int, deltaX, DeltaX, PW_DOC_NEW)
    PW_DOC_PROPERTY(int, deltaY, DeltaY, PW_DOC_NEW)
    PW_DOC_PROPERTY(int, zoom, Zoom, PW_DOC_NEW)
    PW_DOC_DEPEND_REF(GraphicElement, geRef, GeRef, PW_DOC_NEW)

protected:
    void init() override;
    NewDeString *m_topicName;
    NewDeInt *m_deltaX;
    NewDeInt *m_deltaY;
    NewDeInt *m_zoom;
    NewDeBox *m_geRefBox;
};

class TopicFolder : public AbstractTopic {
public:
    TopicFolder();
    QString typeName() const override { return QStringLiteral("TopicFolder"); }
    int typeCode() const override { return TypeTopicFolder; }

    PW_DOC_PROPERTY(QString, topicName, TopicName, override)
    // Shown opened in the outline window; not saved.
    PW_DOC_PROPERTY(bool, expanded, Expanded, PW_DOC_NEW)
    // The entries in display order; owned.
    PW_DOC_OWNER_LIST(TopicRef, subTopicList, SubTopicList, PW_DOC_NEW)

protected:
    void init() override;
    NewDeString *m_topicName;
    NewDeBoolean *m_expanded;
    NewDeBox *m_subTopicListBox;
};

// One entry of a folder.
class TopicRef : public SingleDocDocumentElement {
public:
    TopicRef();
    QString typeName() const override { return QStringLiteral("TopicRef"); }
    int typeCode() const override { return TypeTopicRef; }

    PW_DOC_DEPEND_REF(AbstractTopic, topic, Topic, PW_DOC_NEW)

protected:
    void init() override;
    NewDeBox *m_topicBox;
};

}}}} // namespace com::vorlen::pinwell::doc
