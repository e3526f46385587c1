#pragma once
// The player's transport symbols, drawn in one colour so that they read on
// any palette. User-interface thread.

#include <QColor>
#include <QIcon>

namespace zorva {

enum class TransportSymbol { Previous, Play, Pause, Stop, Next, Volume };

QIcon TransportIcon(TransportSymbol symbol, const QColor& color);

}  // namespace zorva
