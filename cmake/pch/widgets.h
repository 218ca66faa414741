// Precompiled for the libraries that draw: the core set plus the common widget headers.
#pragma once
#include "core.h"
#include <QApplication>
#include <QBoxLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
