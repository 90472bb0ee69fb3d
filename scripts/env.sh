# Shared settings of the scripts. Sourced, not run.
export TUVO_CACHE="${TUVO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tuvo-notes}"
export TUVO_NPM_CACHE="${TUVO_NPM_CACHE:-$TUVO_CACHE/npm}"
export CCACHE_DIR="${CCACHE_DIR:-$TUVO_CACHE/ccache}"
# Precompiled headers and ccache work together only with these.
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
TUVO_JOBS="${TUVO_JOBS:-$(nproc)}"
