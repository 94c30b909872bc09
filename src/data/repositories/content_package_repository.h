#pragma once

#include "domain/models/content_package_info.h"

#include <QCoro/QCoroTask>

// What is known of the installed content package.
class ContentPackageRepository
{
public:
    virtual ~ContentPackageRepository() = default;

    virtual QCoro::Task<ContentPackageInfo> fetchContentPackageInfo() = 0;
};
