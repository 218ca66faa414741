#pragma once

// Reading a logo from a PDF document, for ClientLogos::setPdfReader. It lives in a library of its
// own because the PDF renderer brings a large set of libraries (networking and Kerberos among
// them) that only the logo reader needs.

#include <QByteArray>
#include <QImage>

#include <optional>

namespace ClientLogos {

// The first page of a PDF document, rasterised like an SVG; none for a damaged or empty one.
std::optional<QImage> readPdf(const QByteArray& data);

}  // namespace ClientLogos
