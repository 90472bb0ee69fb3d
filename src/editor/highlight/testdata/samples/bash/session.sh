export PATH=/usr/local/bin:$PATH
function greet {
  local name=$1
  echo "Hello, ${name}!" | tr a-z A-Z
}
greet world; alias ll='ls -la'
while read -r line; do echo "$line"; done < /etc/hosts
