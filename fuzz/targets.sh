# The fuzz targets, for smoke.sh and run-long.sh (sourced, not run).
#
#   fuzz_targets           every target's short name
#   fuzz_binary NAME       the executable, relative to the build directory
#   fuzz_seeds NAME        seed corpus directories in the tree (may be none)
#   fuzz_regressions NAME  directories of inputs that once failed
#   fuzz_options NAME      libFuzzer options the target needs

fuzz_targets="loader interp source numbers frontend assemble disassemble"

fuzz_binary() {
  case $1 in
    loader) echo fuzz/loader_fuzz ;;
    interp) echo fuzz/interp_fuzz ;;
    source) echo fuzz/source_fuzz ;;
    numbers) echo fuzz/number_fuzz ;;
    frontend) echo fuzz/translator/frontend_fuzz ;;
    assemble) echo fuzz/icode/assemble_fuzzer ;;
    disassemble) echo fuzz/icode/disassemble_fuzzer ;;
  esac
}

fuzz_seeds() {
  case $1 in
    loader) echo fuzz/loader/corpus ;;
    interp) echo fuzz/interp/corpus ;;
    source) echo fuzz/source/corpus ;;
    numbers) echo fuzz/numbers/corpus ;;
    frontend) echo fuzz/translator/corpus ;;
    assemble) echo fuzz/icode/corpus_text ;;
    disassemble) echo fuzz/icode/corpus_icode ;;
  esac
}

fuzz_regressions() {
  case $1 in
    loader) echo fuzz/loader/regressions ;;
    interp) echo fuzz/interp/regressions ;;
    source) echo fuzz/source/regressions ;;
    numbers) echo fuzz/numbers/regressions ;;
  esac
}

# Programs print through the interpreter's streams: -close_fd_mask=3 keeps
# their output and diagnostics out of the log (libFuzzer keeps its own).
fuzz_options() {
  case $1 in
    loader) echo "-max_len=16384 -close_fd_mask=3 -rss_limit_mb=4096" ;;
    interp) echo "-max_len=4096 -close_fd_mask=3 -rss_limit_mb=4096" ;;
    source) echo "-max_len=8192 -close_fd_mask=3 -rss_limit_mb=4096 -dict=fuzz/translator/nolt.dict" ;;
    numbers) echo "-max_len=512" ;;
    frontend) echo "-max_len=8192 -dict=fuzz/translator/nolt.dict" ;;
    *) echo "-max_len=8192" ;;
  esac
}
