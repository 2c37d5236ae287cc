/*
 * Defines the three sequon patterns as constants, each built once and shared.
 */
#include "SequonPatterns.h"

const QRegularExpression sequonRegExp(QStringLiteral("([N][^P][ST])[^P]"));
const QRegularExpression pairStartRegExp(QStringLiteral("([N][N][ST])"));
const QRegularExpression pairRegExp(QStringLiteral("([N][N][ST][ST])"));
