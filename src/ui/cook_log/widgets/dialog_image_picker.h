#pragma once

#include "data/services/cook_log_photos/managed_cook_log_photo_service.h"

#include <QString>

// Picks one image file through the toolkit's file dialog over the active
// window. It opens in the folder of the last picture chosen in this run, or
// else in the Pictures folder (the home folder when there is none).
class DialogImagePicker final : public CookLogImagePicker
{
public:
    QCoro::Task<std::optional<QString>> pickImage() override;

private:
    QString startFolder() const;

    QString _lastFolder;
};
