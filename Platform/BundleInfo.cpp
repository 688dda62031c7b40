#include "Platform/BundleInfo.h"
