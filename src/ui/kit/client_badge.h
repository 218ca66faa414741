#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

// A client's badge: the framed logo on a white rounded square (an explicit image wins, else the
// stored logo of the client), or the initials of the name on a chip-coloured square. It repaints
// whenever a client logo is saved or the guided tour swaps its demo data (LogoStore).
class ClientBadge : public QWidget {
    Q_OBJECT
  public:
    // An id of -1 counts as no client.
    explicit ClientBadge(const QString& name, std::optional<qint64> id = std::nullopt,
                         std::optional<QImage> image = std::nullopt, double size = 32, double radius = 10,
                         QWidget* parent = nullptr);

    QString name() const { return name_; }
    std::optional<qint64> clientId() const { return id_; }
    std::optional<QImage> image() const { return image_; }
    double badgeSize() const { return size_; }
    double radius() const { return radius_; }

    // For views that keep their badge while the client editor changes the picked logo.
    void setClientId(std::optional<qint64> id);
    void setImage(std::optional<QImage> image);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString name_;
    std::optional<qint64> id_;
    std::optional<QImage> image_;
    double size_;
    double radius_;
};
