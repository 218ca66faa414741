#pragma once

#include <QSize>

class QWidget;

// A page (or a card of a list) made before its first visit, kept hidden: laid out at `size` (its
// texts shaped, its rows placed), then painted once into an image that is thrown away (its
// shadows drawn), so its first show costs what a later one does. For a page each is a turn of
// the event loop of its own. The page stays out of its parent's layout meanwhile: a hidden page
// is rendered as if shown, and in a layout it would take room from the pages shown beside it.
void layOutAhead(QWidget* page, QSize size);
void paintAhead(QWidget* page);
