/*
 * Renders the first page of an in-memory PDF to an image: its size in points goes to vectorRaster,
 * together with a callback that draws the page at a given pixel size.
 */
#include "foundation/logo_reader/logo_pdf.h"

#include "foundation/client_logos.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>

namespace ClientLogos {

std::optional<QImage> readPdf(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1) return std::nullopt;
    // The callback borrows document, which reads through buffer, so it must not be kept past this
    // call.
    return vectorRaster(document.pagePointSize(0), [&document](const QSize& pixels) -> std::optional<QImage> {
        QPdfDocumentRenderOptions options;
        options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
        QImage page = document.render(0, pixels, options);
        if (page.isNull()) return std::nullopt;
        return page.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    });
}

}  // namespace ClientLogos
