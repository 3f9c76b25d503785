#!/usr/bin/env bash
# scripts/windows-run.sh with a stand-in for wine: a run in which wine itself
# failed (killed by a signal, a wine client error) runs again once; an exception of
# the program, a failed test or a second failure of wine is the result.
#   windows_run_test.sh WINDOWS_RUN_SCRIPT
set -u
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/prefix"
touch "$work/prefix/.qrsym-ready"

# The stand-in plays one line of $FAKE_WINE_PLAN per run: "segv" dies of
# SIGSEGV as the loader does, "client N" ends with N after wine's message
# for a failed request to the wineserver (cut off by the end of the process), "exit N" ends with N like a program (an exception code's low
# byte for a crash of the program).
cat >"$work/bin/wine" <<'EOF'
#!/usr/bin/env bash
runs=$(($(cat "$FAKE_WINE_RUNS" 2>/dev/null || echo 0) + 1))
echo "$runs" >"$FAKE_WINE_RUNS"
step=$(sed -n "${runs}p" <<<"$FAKE_WINE_PLAN")
printf 'output of run %d\r\n' "$runs"
case $step in
  segv) kill -SEGV $$ ;;
  client*) printf 'wine client error:1b4: ' >&2; exit "${step#client }" ;;
  *) exit "${step#exit }" ;;
esac
EOF
chmod +x "$work/bin/wine"

# name | plan (runs separated by ,) | exit code | runs | stdout | in stderr ("" for
# no line of windows-run.sh)
cases=(
  "wine crashes once|segv,exit 0|0|2|output of run 2|wine itself crashed (signal 11); running prog.exe --gtest_filter=A.B again once"
  "a request of wine fails once|client 1,exit 0|0|2|output of run 2|wine itself failed (wine client error, exit code 1); running prog.exe --gtest_filter=A.B again once"
  "wine crashes twice|segv,segv|139|2|output of run 2|wine itself crashed again (signal 11)"
  "a test fails after a crash of wine|segv,exit 1|1|2|output of run 2|wine itself crashed (signal 11); running prog.exe --gtest_filter=A.B again once"
  "a request of wine fails after the program ended well|client 0|0|1|output of run 1|"
  "the program faults|exit 5|5|1|output of run 1|"
  "the program divides by zero (0xC0000094)|exit 148|148|1|output of run 1|"
  "a test fails|exit 1|1|1|output of run 1|"
  "the tests pass|exit 0|0|1|output of run 1|"
)
failed=0
for row in "${cases[@]}"; do
  IFS='|' read -r name plan want_rc want_runs want_out want_err <<<"$row"
  rm -f "$work/runs"
  PATH="$work/bin:$PATH" FAKE_WINE_RUNS="$work/runs" FAKE_WINE_PLAN="${plan//,/$'\n'}" \
    bash "$script" "$work/prefix" "$work/prog.exe" --gtest_filter=A.B >"$work/out" 2>"$work/err"
  rc=$?
  runs=$(cat "$work/runs")
  problems=()
  [[ $rc == "$want_rc" ]] || problems+=("exit code $rc, expected $want_rc")
  [[ $runs == "$want_runs" ]] || problems+=("$runs runs of wine, expected $want_runs")
  [[ $(cat "$work/out") == "$want_out" ]] || problems+=("stdout '$(cat "$work/out")', expected '$want_out'")
  # The void run's output stays in the log, on stderr.
  if [[ $want_runs == 2 ]] && ! grep -qx 'output of run 1' "$work/err"; then
    problems+=("the first run's output is not on stderr")
  fi
  if [[ -n $want_err ]]; then
    grep -qxF "windows-run.sh: $want_err" "$work/err" || problems+=("no line '$want_err' on stderr")
  elif grep -q 'windows-run.sh' "$work/err"; then
    problems+=("unexpected line on stderr: $(grep 'windows-run.sh' "$work/err")")
  fi
  for p in "${problems[@]}"; do
    echo "FAILED: $name: $p"
    failed=1
  done
  [[ ${#problems[@]} -gt 0 ]] || echo "ok: $name"
done
exit $failed
