// Texts for the formula tests.
#pragma once

#include <QRandomGenerator>
#include <QString>

// A text of 1 to maxLength characters drawn from alphabet.
inline QString randomText(QRandomGenerator &random, const QString &alphabet, int maxLength)
{
    QString s;
    const int n = random.bounded(1, maxLength + 1);
    for (int k = 0; k < n; ++k)
        s += alphabet.at(random.bounded(alphabet.size()));
    return s;
}
