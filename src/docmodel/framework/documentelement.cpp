/*
 * Runs removal in two passes: marking numbers elements from one shared counter, then the range
 * calls invoke the removal hooks on those numbered within the given bounds.
 */
#include "docmodel/framework/documentelement.h"

namespace com { namespace vorlen { namespace doc {

namespace {
qint64 g_removalCounter = 0;
}

qint64 NewDocumentElement::removalCounter() { return g_removalCounter; }

void NewDocumentElement::setUtil(NewDeUtil *util) { m_util = util; }

qint64 NewDocumentElement::markForRemoval()
{
    if (m_marked)
        return 0;
    m_marked = true;
    ++g_removalCounter;
    m_removalNumber = g_removalCounter;
    return m_removalNumber;
}

bool NewDocumentElement::removeIfMarkedIn(qint64 low, qint64 high)
{
    // For 5 to 7, an element numbered 3 by an earlier pass, or still at 0, is left alone.
    if (m_removalNumber < low || m_removalNumber > high)
        return false;
    m_marked = true;
    remove();
    return true;
}

bool NewDocumentElement::modifyRemoveIfMarkedIn(qint64 low, qint64 high)
{
    if (m_removalNumber < low || m_removalNumber > high)
        return false;
    m_marked = true;
    modifyRemove();
    return true;
}

void NewDocumentElement::removeOnce()
{
    if (m_marked)
        return;
    // Set before remove, so a call that leads back here returns at once.
    m_marked = true;
    remove();
}

void NewDocumentElement::modifyRemoveOnce()
{
    if (m_marked)
        return;
    m_marked = true;
    modifyRemove();
}

}}} // namespace com::vorlen::doc
