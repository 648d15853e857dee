#pragma once

#include <QColor>

// The application's two accent colours, made once.
// markerYellow: the accent (Send bubble, menu-bar window, mode panel, Settings window,
// typed-question panel). markerInk: text and symbols drawn on markerYellow.
const QColor &markerYellow();
const QColor &markerInk();
