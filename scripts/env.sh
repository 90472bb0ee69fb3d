# Shared settings of the scripts. Sourced, not run.
export TUVO_CACHE="${TUVO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tuvo-notes}"
export TUVO_NPM_CACHE="${TUVO_NPM_CACHE:-$TUVO_CACHE/npm}"
export CCACHE_DIR="${CCACHE_DIR:-$TUVO_CACHE/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-10G}"
TUVO_JOBS="${TUVO_JOBS:-$(nproc)}"
