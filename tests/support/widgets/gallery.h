#pragma once
// The gallery: every window of the suite registers sample set-ups here, so that the
// gallery program can show each one in both looks and languages, save its picture and
// check it (texts that fit, the work area, the keyboard). A folder's testing library
// offers one function Register<Folder>Gallery(TGallery&) that adds its samples.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

struct TGallerySample {
  QString folder;  // the source folder of the window ("ui")
  QString name;    // unique within the folder; becomes the picture's file name
  // Builds the window, filled and sized as its program shows it, but not shown. Called
  // after the language and the look are chosen, on the main thread.
  std::function<std::unique_ptr<QWidget>()> make;
};

class TGallery final {
 public:
  void add(const QString& folder, const QString& name,
           std::function<std::unique_ptr<QWidget>()> make) {
    m_samples.push_back({folder, name, std::move(make)});
  }
  const std::vector<TGallerySample>& samples() const { return m_samples; }

 private:
  std::vector<TGallerySample> m_samples;
};
