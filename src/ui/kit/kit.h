#pragma once

// Every component of the interface kit, for pages and sheets that use many of them.
//
// How the kit is used:
// - Components are QWidgets that paint themselves in Theme colours read at paint time, so an
//   appearance change needs only a repaint. Surfaces that hold content (CardBackground,
//   HoverCard, WellBackground, SheetCard, TexturedBackground) take a layout or a content widget.
// - Shadows, glows, halos and hover growth reach beyond a widget's rectangle through a
//   ShadowLayer sibling stacked under it; grab a component's parent for screenshots.
// - Inputs edit a Binding<T> to their owner's state and re-read it when they paint
//   (SheetField::sync() after the owner changed the text elsewhere).
// - Texts that change every second go through KitLabel::setText (repaints only on change);
//   figures use KitLabel::setTabular(true) so their digits don't jitter.
// - Animations::setEnabled(false) makes every animated change land at once (tests).
#include "ui/kit/animations.h"
#include "ui/kit/app_date_field.h"
#include "ui/kit/app_segmented.h"
#include "ui/kit/binding.h"
#include "ui/kit/card_background.h"
#include "ui/kit/category_bar.h"
#include "ui/kit/category_legend.h"
#include "ui/kit/donut_chart.h"
#include "ui/kit/donut_legend.h"
#include "ui/kit/eyebrow.h"
#include "ui/kit/flow_row.h"
#include "ui/kit/header_button.h"
#include "ui/kit/hover_card.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/kit_anim.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/page_scroll.h"
#include "ui/kit/pause_button.h"
#include "ui/kit/pill_button.h"
#include "ui/kit/pointer_cursor.h"
#include "ui/kit/press_style.h"
#include "ui/kit/progress_ring.h"
#include "ui/kit/pulse_dot.h"
#include "ui/kit/rect_drawable.h"
#include "ui/kit/shadow_layer.h"
#include "ui/kit/sheet_card.h"
#include "ui/kit/sheet_field.h"
#include "ui/kit/sheet_footer.h"
#include "ui/kit/sheet_header.h"
#include "ui/kit/sheet_row.h"
#include "ui/kit/sheet_scaffold.h"
#include "ui/kit/soft_reveal.h"
#include "ui/kit/stat_card.h"
#include "ui/kit/symbols.h"
#include "ui/kit/tag.h"
#include "ui/kit/textured_background.h"
#include "ui/kit/well_background.h"
