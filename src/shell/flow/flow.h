// The flow engine and the builders from which feature modules nest their trees.
#pragma once

#include "shell/flow/gu.h"

#include <initializer_list>

namespace com { namespace vorlen { namespace utils {

// Steps the flow from the unit until every branch waits or the flow finished.
void runFlow(GU *unit);
// Descends from the unit, running bodies and activating units, to the stop unit.
GU *enterUnit(GU *unit);
// Deactivates a finished unit and picks the unit from which the flow goes on.
GU *advanceFlow(GU *unit);
// Deletes the unit and every unit below it, children before parents. Called
// while a dispatch runs, the units are only marked and freed when it ends.
void deleteFlow(GU *unit);

// Builders. A list argument is a heap vector that the builder takes over.
WFRL *makeLoopSequence(QVector<GU *> *list);
WFRL *makeLoop(GU *unit);
AU *makeSequence(QVector<GU *> *list);
EU *makeAction(std::function<void()> action);
GWFRL *makeGuard(std::function<bool(GU *)> condition, GU *unit);
IEB *makeIfElse(std::function<bool()> condition, GU *thenUnit, GU *elseUnit);
PUB *makeParallel(QVector<GU *> *list);
AU *makeSequenceOfOne(GU *unit);
PUB *makeParallelSequences(QVector<GU *> *list);
WFRL *makeWhileSequence(std::function<bool()> condition, QVector<GU *> *list);
WFRL *makeWhile(std::function<bool()> condition, GU *unit);

// Brace-list forms of the list builders, for nesting trees inline.
WFRL *makeLoopSequence(std::initializer_list<GU *> list);
AU *makeSequence(std::initializer_list<GU *> list);
PUB *makeParallel(std::initializer_list<GU *> list);
PUB *makeParallelSequences(std::initializer_list<GU *> list);
WFRL *makeWhileSequence(std::function<bool()> condition, std::initializer_list<GU *> list);

}}} // namespace com::vorlen::utils
