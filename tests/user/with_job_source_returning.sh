#!/usr/bin/env bash
# As with_job_source_missing.sh, but "Long Legs.zva" is put back ZV_SOURCE_BACK_AFTER seconds
# (26 unless set) after the start, while the job's file stays as the converter left it. For
# tools/user_script with tests/user/job_source_returning.txt (see there):
#   tools/user_script -b tests/user/with_job_source_returning.sh tests/user/job_source_returning.txt
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
(
  sleep "${ZV_SOURCE_BACK_AFTER:-26}"
  cp "$root/tests/user/Long Legs.zva" /tmp/zv-job-user/
) &
ZV_JOB_WITHOUT_SOURCE=1 exec "$root/tests/user/with_job_file.sh" "$@"
