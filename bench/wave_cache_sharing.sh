#!/usr/bin/env bash
# Eight processes share one wave-cache folder for a minute (or $1 seconds),
# storing and looking up waves all the time: passes when none ever found the
# cache cleared or was handed another source's wave; prints how many caches
# were opened, waves found, clears seen and wrong waves.
set -euo pipefail
build="${BUILD_DIR:-$(dirname "$0")/../build}"
ORDO_CACHE_SHARING_SECONDS="${1:-60}" "$build/test_image" --gtest_filter='WaveDiskCacheSharing.*'
