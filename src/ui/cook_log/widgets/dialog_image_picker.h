#pragma once

#include "data/services/cook_log_photos/managed_cook_log_photo_service.h"

// Picks one image file through the toolkit's file dialog over the active
// window, opened with open() and awaited.
class DialogImagePicker final : public CookLogImagePicker
{
public:
    QCoro::Task<std::optional<QString>> pickImage() override;
};
